#include "pelkin/qirel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace pelkin {
namespace {

TEST(QirelTables, GroupSizesAndUniqueKeys) {
  const std::pair<QirelGroupId, std::size_t> kSizes[] = {
      {QirelGroupId::Vowel, 46},    {QirelGroupId::Consonant, 36}, {QirelGroupId::Conjunct, 405},
      {QirelGroupId::Reph, 2},      {QirelGroupId::Phala, 2},      {QirelGroupId::Kar, 32},
      {QirelGroupId::Digit, 20},    {QirelGroupId::Sign, 14},      {QirelGroupId::Punctuation, 12},
      {QirelGroupId::Semicolon, 2}, {QirelGroupId::YaPhalaAa, 1},
  };
  for (auto [group, size] : kSizes) {
    auto entries = qirel_group_entries(group);
    EXPECT_EQ(entries.size(), size) << static_cast<int>(group);
    std::set<std::string_view> keys;
    for (const QirelEntry &e : entries) {
      EXPECT_TRUE(keys.insert(e.key).second) << "duplicate key " << e.key;
      // ড় ঢ় য় are single code points; the nukta stands alone only for ",,".
      if (e.key != ",,") {
        EXPECT_EQ(e.output.find("\u09BC"), std::string_view::npos) << e.key;
      }
    }
  }
  std::map<ConjunctForm, int> forms;
  for (const QirelConjunct &c : qirel_conjuncts())
    ++forms[c.form];
  EXPECT_EQ(forms[ConjunctForm::Joined], 253);
  EXPECT_EQ(forms[ConjunctForm::SideBySide], 137);
  EXPECT_EQ(forms[ConjunctForm::Special], 15);
}

// Reads a conjunct key as its members, the longest spelling first, and builds
// the output its form calls for; every non-special conjunct must agree.
std::vector<std::string> conjunct_members(std::string_view key) {
  std::map<std::string, std::string, std::less<>> spelling = {
      {"r", "র"}, {"ng", "ঙ"}, {"kf", "ক্ষ"}, {"ksf", "ক্ষ"}, {"kkh", "ক্ষ"}, {"gg", "জ্ঞ"}};
  for (const QirelEntry &e : qirel_group_entries(QirelGroupId::Consonant))
    spelling.emplace(std::string(e.key), std::string(e.output));
  std::vector<std::string> parts;
  while (!key.empty()) {
    std::size_t len = std::min<std::size_t>(key.size(), 4);
    while (len > 0 && !spelling.contains(key.substr(0, len)))
      --len;
    if (len == 0)
      return {};
    parts.emplace_back(key.substr(0, len));
    key.remove_prefix(len);
  }
  std::vector<std::string> letters;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool before_c_or_j =
        i + 1 < parts.size() && (parts[i + 1][0] == 'c' || parts[i + 1][0] == 'j');
    letters.push_back(parts[i] == "n" && before_c_or_j ? "ঞ" : spelling.find(parts[i])->second);
  }
  return letters;
}

TEST(QirelTables, DerivedConjunctsFollowTheirForm) {
  for (const QirelConjunct &c : qirel_conjuncts()) {
    if (c.form == ConjunctForm::Special)
      continue;
    auto letters = conjunct_members(c.key);
    ASSERT_FALSE(letters.empty()) << c.key; // kf, ksf, kkh and gg are one member
    std::string expected = letters[0];
    for (std::size_t i = 1; i < letters.size(); ++i) {
      if (i + 1 < letters.size() || c.form == ConjunctForm::Joined)
        expected += "্";
      expected += letters[i];
    }
    EXPECT_EQ(c.output, expected) << c.key;
  }
}

TEST(QirelGroup, FindsTheLongestKey) {
  QirelGroup sign(qirel_group_entries(QirelGroupId::Sign));
  ASSERT_NE(sign.longest_prefix("```a"), nullptr);
  EXPECT_EQ(sign.longest_prefix("```a")->key, "```");
  EXPECT_EQ(sign.longest_prefix("ngfa")->key, "ngf");
  EXPECT_EQ(sign.longest_prefix("abc"), nullptr);
  EXPECT_EQ(sign.longest_prefix(""), nullptr);
}

TEST(TranscribeQirel, Examples) {
  const QirelTranscriber t = build_qirel_transcriber();
  const struct {
    std::string_view roman;
    std::string_view bangla;
  } kCases[] = {
      {"ami", "আমি"},     {"bangla", "বাংলা"},                 // ng is the sign ং after a vowel
      {"tumi", "তুমি"},    {"kori", "করি"},       {"kr", "ক্র"}, // conjunct
      {"lr", "ল্র"},                                            // phala with the hasanta added
      {"rrk", "র্ক"},                                           // reph, then a consonant
      {"rz", "র\u200D্য"}, {"kxx", "ক্\u200C"},    {"koi", "কৈ"},    {"koif", "কঐ"},
      {"kouf", "কঔ"},     {"kaf", "কআ"},         {"nga", "ঙা"},    {"nguff", "ঙ\u200Cু"},
      {"ksh", "কশ"},      {"kth", "কথ"},         {"ks", "ক্স"},     {"kt", "ক্ত"},
      {"k;k", "কক"}, // the semicolon ends the cluster and writes nothing
      {";;", ";"},        {".1", ".১"},          {"5", "৫"},       {"K", "K"}, // no group holds it
      {"rrr", "র্r"}, // after a reph no group holds r
      {"kz", "ক্য"},  // conjunct beats phala and consonant by length
      {"tfae", "ট্যা"},    {"rrae", "র্\u200D্যা"}, {"ami.", "আমি।"}, {"", ""},
      {"কখ", "কখ"}, // non-ASCII copied whole, one character at a time
  };
  for (const auto &c : kCases)
    EXPECT_EQ(transcribe_qirel(t, c.roman), c.bangla) << c.roman;
}

TEST(TranscribeQirel, StrayBytesAreCopiedAloneAndWhatFollowsIsTranscribed) {
  const QirelTranscriber t = build_qirel_transcriber();
  // A lead byte without its continuation bytes is one character of its own.
  EXPECT_EQ(transcribe_qirel(t, "\xE0ka"), "\xE0" + transcribe_qirel(t, "ka"));
  EXPECT_EQ(transcribe_qirel(t, "\xE0\xA6k\x80"), "\xE0\xA6ক\x80");
  EXPECT_EQ(transcribe_qirel(t, "ami\xF0"), "আমি\xF0");
}

} // namespace
} // namespace pelkin
