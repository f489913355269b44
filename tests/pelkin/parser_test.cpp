#include "pelkin/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace pelkin {
namespace {

// "র" + ZWJ + "্য"
const std::string kRaJoinedYa = "\u09B0\u200D\u09CD\u09AF";

TEST(VeltoPatterns, TableIsCompleteWithoutRepeats) {
  std::set<std::string_view> seen;
  for (const TranscriptionPattern &p : VELTO_PATTERNS) {
    EXPECT_FALSE(p.roman.empty());
    EXPECT_TRUE(seen.insert(p.roman).second) << "repeated pattern " << p.roman;
  }
  EXPECT_EQ(seen.size(), 286u);
}

struct Case {
  std::string_view roman;
  std::string bangla;
};

void expect_transcriptions(const std::vector<Case> &cases) {
  const VeltoTranscriber transcriber;
  std::string out = "stale";
  for (const Case &c : cases) {
    transcribe_velto(transcriber, c.roman, out);
    EXPECT_EQ(out, c.bangla) << "roman: \"" << c.roman << '"';
  }
}

TEST(VeltoTranscriber, WorkedExamples) {
  expect_transcriptions({
      {"ami", "আমি"},
      {"Ami", "আমি"},
      {"AMI", "আমী"}, // I survives folding, M does not
      {"o", "অ"},
      {"ko", "ক"},
      {"ao", "আও"},
      {"kr", "ক্র"},
      {"rrk", "র্ক"},
      {"3.5", "৩.৫"},
      {"ami.", "আমি।"},
      {"..", "।।"},
      {"...", "..."},
      {"kh", "খ"},
      {"!", "!"},
      {"?", "?"},
      {"আমি", "আমি"},
      {"", ""},
      {"   ", "   "},
  });
}

// One or more cases for every alternative of every contextual rule, and for its default.
TEST(VeltoTranscriber, ContextConditions) {
  expect_transcriptions({
      // "." : a point before a digit stays; a Bangla digit is not a digit of the rule
      {".5", ".৫"},
      {"a.", "আ।"},
      {"3.৫", "৩।৫"},
      // "OI", "OU", "O", "rri": independent vowel unless a consonant precedes
      {"OI", "ঐ"},
      {"aOI", "আঐ"},
      {"kOI", "কৈ"},
      {"OU", "ঔ"},
      {"kOU", "কৌ"},
      {"O", "ও"},
      {"kO", "কো"},
      {"rri", "ঋ"},
      {"krri", "কৃ"},
      // "rZ", "ry": ra-phala + ya-phala after a consonant other than r y w x
      {"krZ", "ক্র্য"},
      {"kry", "ক্র্য"},
      {"rZ", kRaJoinedYa},
      {"ary", "আ" + kRaJoinedYa},
      {"xry", "এক্স" + kRaJoinedYa},
      // "rr": reph before a consonant at a vowel position, ra-phala + ra after a consonant
      {"rrk", "র্ক"},
      {"rrR", "র্\u09DC"},
      {"krr", "ক্রর"},
      {"rra", "ররা"},
      {"rr", "রর"},
      {"rrr", "ররর"},
      // "r": ra-phala after a consonant, except after r y w x Z
      {"pr", "প্র"},
      {"r", "র"},
      {"yr", "ইয়র"},
      {"kZr", "ক্যর"},
      {"wr", "ওর"},
      {"Xr", "এক্সর"}, // the previous character is the folded one
      // "oo"
      {"oo", "উ"},
      {"koo", "কু"},
      {"oo`", "ু"},
      // "o": after a vowel other than o, after o, at a word start, after a consonant
      {"ao", "আও"},
      {"ooo", "উঅ"},
      {"ngoo", "ঙ্গঅ"},
      {"o", "অ"},
      {"ko", "ক"},
      // "a": at a start, after another vowel, after a, after a consonant, after a backtick
      {"a", "আ"},
      {"ea", "এয়া"},
      {"aa", "আআ"},
      {"ka", "কা"},
      {"a`", "া"},
      {"a`a", "াআ"},
      {"kha", "খা"},
      // short and long vowels: independent at a start or after a vowel, signs after consonants
      {"i", "ই"},
      {"ai", "আই"},
      {"ki", "কি"},
      {"I", "ঈ"},
      {"kI", "কী"},
      {"u", "উ"},
      {"ku", "কু"},
      {"U", "ঊ"},
      {"kU", "কূ"},
      {"ee", "ঈ"},
      {"kee", "কী"},
      {"e", "এ"},
      {"ke", "কে"},
      {"ke`", "কে"},
      // "y": after a vowel, at a start, after a consonant
      {"ay", "আয়"},
      {"y", "ইয়"},
      {"ky", "ক্য"},
      // "w": at a start before a vowel, after a consonant, otherwise
      {"wa", "ওয়া"},
      {"wA", "ওয়া"},
      {"kw", "ক্ব"},
      {"w", "ও"},
      {"aw", "আও"},
      // "x": at a start, otherwise
      {"x", "এক্স"},
      {"ax", "আক্স"},
      {"kx", "ক্ষ"},
  });
}

TEST(VeltoTranscriber, PlainRulesAndFolding) {
  expect_transcriptions({
      {"2024", "২০২৪"},
      {"$5", "৳৫"},
      {",,", "\u09CD\u200C"},
      {"rrZ", "\u09B0" + kRaJoinedYa},
      {"bt``", "বৎ"},
      {"Kh", "খ"}, // K and H fold
      {"KH", "খ"},
      {"Sh", "ষ"}, // S does not
      {"sh", "শ"},
      {"NgkSh", "ঙ্ক্ষ"},
      {"bangladesh", "বাংলাদেশ"},
      {"amar sOnar bangla", "আমার সোনার বাংলা"},
      {"k!a", "ক!আ"},
      {"ক a", "ক আ"},
  });
}

TEST(VeltoTranscriber, MalformedUtf8IsCopiedByteForByte) {
  const VeltoTranscriber transcriber;
  const std::string bad = std::string("a\xE0\xA6", 3) + "k\x80";
  EXPECT_EQ(transcribe_velto(transcriber, bad), "আ\xE0\xA6ক\x80");
}

// The trie must return exactly what the walk down the byte-ordered patterns returns.
TEST(VeltoTranscriber, LongestPrefixMatchesOrderedWalk) {
  std::vector<std::string_view> sorted;
  for (const auto &p : VELTO_PATTERNS)
    sorted.push_back(p.roman);
  std::sort(sorted.begin(), sorted.end());
  auto walk = [&](std::string_view rest) -> std::string_view {
    auto it = std::upper_bound(sorted.begin(), sorted.end(), rest);
    while (it != sorted.begin()) {
      --it;
      if (rest.starts_with(*it))
        return *it;
    }
    return {};
  };

  const VeltoTranscriber transcriber;
  std::vector<std::string> probes = {"", "!", "zzz", "NgkShx", "kShNa", "t`", "t``x"};
  for (std::string_view p : sorted) {
    probes.emplace_back(p);
    for (char c : std::string_view("aZhk`.N"))
      probes.push_back(std::string(p) + c);
    probes.emplace_back(p.substr(0, p.size() - 1));
  }
  for (const std::string &probe : probes) {
    const TranscriptionPattern *rule = transcriber.longest_pattern_prefix(probe);
    EXPECT_EQ(rule ? rule->roman : std::string_view{}, walk(probe)) << "probe: " << probe;
  }
}

TEST(VeltoTranscriber, EmptyTableMatchesNothing) {
  const VeltoTranscriber empty(std::span<const TranscriptionPattern>{});
  EXPECT_EQ(empty.longest_pattern_prefix("ami"), nullptr);
  EXPECT_EQ(transcribe_velto(empty, "Ami"), "ami"); // folded, then copied
}

} // namespace
} // namespace pelkin
