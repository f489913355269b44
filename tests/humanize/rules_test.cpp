#include <gtest/gtest.h>

#include "humanize/regex_p.h"
#include "humanize/rules_p.h"

namespace tovk::humanize {
namespace {

// The pattern texts are part of the vocabulary: their exact lengths guard
// against a lost character or a Bangla letter in another normal form.
TEST(HumanizeRules, PatternTextsHaveTheirExactLengths) {
  const std::size_t rule_bytes[kRuleCount] = {430, 221, 277, 118, 173, 184, 68, 293,
                                              387, 197, 264, 260, 147, 3,   122};
  for (std::size_t i = 0; i < kRuleCount; ++i)
    EXPECT_EQ(HUMANIZE_RULE_SOURCES[i].pattern.size(), rule_bytes[i])
        << HUMANIZE_RULE_SOURCES[i].texts.code;

  const std::size_t protected_bytes[kScanProtectedCount] = {19, 19, 9, 9, 15, 12, 21, 45};
  for (std::size_t i = 0; i < kScanProtectedCount; ++i)
    EXPECT_EQ(PROTECTED_PATTERN_SOURCES[i].size(), protected_bytes[i]) << i;

  EXPECT_EQ(OPENING_PATTERN_SOURCE.size(), 78u);
  EXPECT_EQ(SENTENCE_PATTERN_SOURCE.size(), 19u);
  EXPECT_EQ(URL_PATTERN_SOURCE, PROTECTED_PATTERN_SOURCES[6]);
  EXPECT_EQ(ARTIFACT_PATTERN_SOURCE.size(), 110u);
  EXPECT_EQ(std::string(ARTIFACT_PATTERN_SOURCE) + "|utm_source=",
            HUMANIZE_RULE_SOURCES[14].pattern);

  EXPECT_EQ(humanize_rules().size(), kRuleCount);
  EXPECT_EQ(protected_patterns(true).size(), kScanProtectedCount);
  EXPECT_EQ(protected_patterns(false).size(), kFixProtectedCount);
}

TEST(TranslatePattern, KeepsMeaningOfBoundariesAndWhiteSpace) {
  MatchScratch scratch;
  const struct {
    std::string_view pattern, subject;
    bool matches;
  } cases[] = {
      {R"(\bab\b)", "x ab y", true},
      {R"(\bab\b)", "xab", false},
      {R"(\bab\b)", "ab\u0301", false}, // a combining mark is a word character
      {R"(\bab\b)", "ab\u200d", false}, // so is a joiner
      {R"(\bab\b)", "\u00e9ab", false},
      {R"(\bab\b)", "ab\u2014", true},
      // A boundary before a group of word-led alternatives keeps its meaning.
      {R"(\b(?:ab|c\d)x)", "zc1x", false},
      {R"(\b(?:ab|c\d)x)", "\u00b2c1x", true}, // "²" is a number but no word character
      {R"(\b(?:a?\.))", "x.", true},           // an optional first token needs the full boundary
      {R"(\b[.a]b)", " .b", false},
      {R"(\b[.a]b)", "z.b", true},
      {R"(a\sb)", "a\u2003b", true},
      {R"(a\sb)", "a\u180eb", false}, // not white space since Unicode 6.3
      {R"([^\s]+)", "\u3000", false},
      {R"([^\s\]]x)", "]x", false},
      {R"([]a]x)", "]x", true},
      {R"((?i)strasse)", "STRASSE", true},
      {R"(\d)", "\u09e7", true}, // Bengali digit one
      {R"(a$)", "a\n", false},   // "$" only at the very end without (?m)
      {R"((?m)a$)", "a\nb", true},
  };
  for (const auto &c : cases) {
    const Regex re(c.pattern, "test pattern must be valid");
    EXPECT_EQ(re.find(c.subject, 0, scratch).has_value(), c.matches)
        << c.pattern << " on " << c.subject << " as " << translate_pattern(c.pattern);
  }
}

} // namespace
} // namespace tovk::humanize
