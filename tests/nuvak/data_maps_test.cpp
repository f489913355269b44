#include "data/autocorrect_map.h"
#include "data/suffix_map.h"
#include "nuvak/tables.h"
#include "utility/string_map.h"

#include "base/utf8.h"
#include "pelkin/parser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nuvak {
namespace {

TEST(SuffixMap, FormAndQuotedRows) {
  const std::string_view json = builtin_suffix_json();
  EXPECT_EQ(std::count_if(json.begin(), json.end(), [](char c) { return c == ' ' || c == '\n'; }),
            0);
  const StringMap map = load_suffix_map();
  for (const auto &[roman, bangla] : map) {
    EXPECT_TRUE(roman.size() >= 1 && roman.size() <= 13) << roman;
    EXPECT_TRUE(std::all_of(roman.begin(), roman.end(), [](char c) {
      return c >= 'a' && c <= 'z';
    })) << roman;
    EXPECT_FALSE(bangla.empty()) << roman;
  }
  const std::pair<std::string_view, std::string_view> kRows[] = {
      {"e", "ে"},      {"er", "ের"},    {"ta", "টা"},         {"ti", "টি"},     {"ke", "কে"},
      {"te", "তে"},    {"tei", "তেই"},  {"der", "দের"},       {"dero", "দেরও"}, {"ra", "রা"},
      {"o", "ও"},      {"i", "ই"},      {"y", "য়"},           {"ye", "য়ে"},     {"gulo", "গুলো"},
      {"guli", "গুলি"}, {"shoho", "সহ"}, {"khanayo", "খানায়ও"}};
  for (auto [roman, bangla] : kRows) {
    auto it = map.find(roman);
    ASSERT_NE(it, map.end()) << roman;
    EXPECT_EQ(it->second, bangla) << roman;
  }
  EXPECT_EQ(map.find(std::string_view("Ta")), map.end()); // looked up as typed
}

TEST(AutocorrectMap, FormAndQuotedRows) {
  const std::string_view json = builtin_autocorrect_json();
  EXPECT_TRUE(json.starts_with("{\r\n  \""));
  for (std::size_t nl = json.find('\n'); nl != json.npos; nl = json.find('\n', nl + 1))
    ASSERT_EQ(json[nl - 1], '\r') << "line ends must be CR LF";
  const StringMap map = load_autocorrect_map();
  const std::string_view kTypedChars = "',-.:^`)";
  for (const auto &[typed, fixed] : map) {
    EXPECT_TRUE(typed.size() >= 2 && typed.size() <= 17) << typed;
    EXPECT_TRUE(std::all_of(typed.begin(), typed.end(), [&](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || kTypedChars.find(c) != kTypedChars.npos;
    })) << typed;
    EXPECT_TRUE(std::all_of(fixed.begin(), fixed.end(), [](char c) {
      return c >= 0x20 && c < 0x7f;
    })) << typed;
  }
  const pelkin::VeltoTranscriber velto;
  const struct {
    std::string_view typed, fixed, bangla;
  } kRows[] = {
      {"correct", "karekT", "কারেক্ট"},
      {"cough", "kof", "কফ"},
      {"coronavirus", "korOnavairas", "করোনাভাইরাস"},
      {"1st", "1m", "১ম"},
      {"10th", "10m", "১০ম"},
      {"brb", "ekTu pore aschi", "এক্টু পরে আসছি"},
      {"OK", "Oke", "ওকে"},
  };
  for (const auto &row : kRows) {
    auto it = map.find(row.typed);
    ASSERT_NE(it, map.end()) << row.typed;
    EXPECT_EQ(it->second, row.fixed) << row.typed;
    EXPECT_EQ(pelkin::transcribe_velto(velto, it->second), row.bangla) << row.typed;
  }
}

// Names and places give the spelling Bangla writers print, also where the letters spell a
// sound-alike of the name (কারিম for karim), where the spelling ends in ংহ or র্য, which the
// scheme would join otherwise, for countries named in iso-codes' Bangla and for the months
// (October once gave অক্টোবরে), and for the upazilas and the cities' neighbourhoods, typed by
// their official Roman name or an everyday variant (gonj, por, bagh), with the dictionary's
// spelling where the source's differs only in letters of one sound (দীঘিনালা, খালিশপুর) and the
// hand-written spelling of a name listed by hand; West Bengal's towns and Kolkata's
// neighbourhoods, the unions and municipal towns under the upazila, a name with ৎ before a
// consonant (উৎপল), and a name's other everyday spellings (shumon, suman for সুমন).
TEST(AutocorrectMap, NamesPlacesCountriesAndMonths) {
  const StringMap map = load_autocorrect_map();
  const pelkin::VeltoTranscriber velto;
  const struct {
    std::string_view typed, bangla;
  } kRows[] = {
      {"karim", "করিম"},          {"sheikh", "শেখ"},
      {"mymensingh", "ময়মনসিংহ"}, {"bhattacharya", "ভট্টাচার্য"},
      {"canada", "কানাডা"},       {"malaysia", "মালয়েশিয়া"},
      {"myanmar", "মায়ানমার"},    {"january", "জানুয়ারি"},
      {"october", "অক্টোবর"},      {"raozan", "রাউজান"},
      {"gafargaon", "গফরগাঁও"},    {"ashugonj", "আশুগঞ্জ"},
      {"dighinala", "দীঘিনালা"},  {"mohammadpor", "মোহাম্মদপুর"},
      {"tangi", "টঙ্গী"},          {"lalbagh", "লালবাগ"},
      {"khalispur", "খালিশপুর"},  {"behala", "বেহালা"},
      {"tollygunge", "টালিগঞ্জ"},  {"latachapli", "লতাচাপলী"},
      {"benapole", "বেনাপোল"},    {"utpal", "উৎপল"},
      {"shumon", "সুমন"},          {"suman", "সুমন"},
      {"tapon", "তপন"},
  };
  for (const auto &row : kRows) {
    auto it = map.find(row.typed);
    ASSERT_NE(it, map.end()) << row.typed;
    EXPECT_EQ(pelkin::transcribe_velto(velto, it->second), row.bangla) << row.typed;
  }
  // A country's Bangla name of another sound is a translation (মিশর): egypt keeps its own row.
  ASSERT_NE(map.find(std::string_view("egypt")), map.end());
  EXPECT_EQ(pelkin::transcribe_velto(velto, map.find(std::string_view("egypt"))->second), "ইজিপ্ট");
  // An upazila whose letters spell a word in use gets no row (juri: জুরি stays first), nor a
  // name that lost the chandrabindu of its gaon (চাঁদগাও).
  EXPECT_EQ(map.find(std::string_view("juri")), map.end());
  EXPECT_EQ(map.find(std::string_view("chandgaon")), map.end());
  // A spelling no hand wrote keeps off a word in use its letters spell, also with a typed a read
  // as the inherent vowel: malik stays মালিক (not মল্লিক), gala stays গলা (not the union গালা),
  // rabi stays রবি (not রাব্বি); a final a is আ, so rimo is no spelling of রিমা; and a union whose
  // English and Bangla names disagree (Kaladara, কালাদরপ) gets no row.
  for (std::string_view typed : {"malik", "gala", "rabi", "rimo", "kaladara"})
    EXPECT_EQ(map.find(typed), map.end()) << typed;
}

// Every correction writes well-formed Bangla: no letter three times running (an English rr
// before r once gave ওভারররাইড), no two vowel signs in a row, no doubled hasanta.
TEST(AutocorrectMap, CorrectionsAreWellFormedBangla) {
  const StringMap map = load_autocorrect_map();
  const pelkin::VeltoTranscriber velto;
  const auto is_kar = [](char32_t c) {
    return (c >= 0x09BE && c <= 0x09C4) || c == 0x09C7 || c == 0x09C8 || c == 0x09CB || c == 0x09CC;
  };
  for (const auto &[typed, fixed] : map) {
    const std::string bangla = pelkin::transcribe_velto(velto, fixed);
    std::u32string chars;
    for (std::size_t pos = 0; pos < bangla.size();)
      chars.push_back(tovk::utf8::decode_next(bangla, pos));
    for (std::size_t i = 1; i < chars.size(); ++i) {
      EXPECT_FALSE(i >= 2 && chars[i] == chars[i - 1] && chars[i] == chars[i - 2])
          << typed << ": " << bangla;
      EXPECT_FALSE(is_kar(chars[i]) && is_kar(chars[i - 1])) << typed << ": " << bangla;
      EXPECT_FALSE(chars[i] == 0x09CD && chars[i - 1] == 0x09CD) << typed << ": " << bangla;
    }
  }
}

TEST(StringMap, ParseErrors) {
  EXPECT_EQ(parse_string_map(R"({"a":"b","c":"d"})")->at("c"), "d");
  EXPECT_TRUE(parse_string_map("{}")->empty());
  EXPECT_TRUE(parse_string_map("{").error().starts_with("not valid JSON"));
  EXPECT_EQ(parse_string_map(R"(["a"])").error(), "not a JSON object");
  EXPECT_EQ(parse_string_map(R"({"a":1})").error(), "the value of \"a\" is not a string");
}

// The engine reads the tables where the build left them, through the build's hash index: every
// row of the source files is found with its value, and nothing else is.
TEST(EngineTables, BuiltInTablesFindEveryRowOfTheirSource) {
  const auto tables = builtin_engine_tables();
  const struct {
    std::string_view json;
    const TextTable &table;
  } kTables[] = {{builtin_suffix_json(), tables->suffix_map},
                 {builtin_autocorrect_json(), tables->autocorrect_map}};
  for (const auto &t : kTables) {
    const auto parsed = parse_string_map(t.json);
    ASSERT_TRUE(parsed);
    const StringMap &source = *parsed;
    EXPECT_EQ(t.table.size(), source.size());
    for (const auto &[key, value] : source) {
      const auto found = t.table.find(key);
      ASSERT_TRUE(found) << key;
      EXPECT_EQ(*found, value) << key;
      EXPECT_FALSE(t.table.find(key + "\x01")) << key;
    }
    EXPECT_FALSE(t.table.find(""));
  }
}

TEST(EngineTables, TablesMadeAtRunTime) {
  const TextTable pairs = {{"b", "1"}, {"a", "2"}, {"b", "3"}};
  EXPECT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs.find("b"), "3") << "a repeated key keeps its last value";
  EXPECT_EQ(pairs.find("a"), "2");
  EXPECT_FALSE(pairs.find("c"));
  const TextListTable lists = {{"x", {"1", "2"}}, {"", {}}};
  ASSERT_TRUE(lists.find("x"));
  EXPECT_EQ(std::vector<std::string_view>(lists.find("x")->begin(), lists.find("x")->end()),
            (std::vector<std::string_view>{"1", "2"}));
  ASSERT_TRUE(lists.find(""));
  EXPECT_TRUE(lists.find("")->empty());
  const TextTable none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.find(""));
}

} // namespace
} // namespace nuvak
