#include "base/utf8.h"

#include <gtest/gtest.h>

namespace tovk::utf8 {
namespace {

TEST(Utf8, CountsAndCutsByScalar) {
  const struct {
    std::string_view s;
    std::size_t scalars;
  } kCases[] = {{"", 0}, {"abc", 3}, {"বাংলা", 5}, {"a😀b", 3}, {"é", 1}};
  for (const auto &c : kCases) {
    EXPECT_EQ(count_scalars(c.s), c.scalars) << c.s;
    EXPECT_EQ(to_utf8(to_utf32(c.s)), c.s);
  }
  EXPECT_EQ(take_scalars("বাংলা", 2), "বা");
  EXPECT_EQ(take_scalars("a😀b", 9), "a😀b");
  EXPECT_EQ(scalar_offset("a😀b", 2), 5u);
}

TEST(Utf8, BadBytesDecodeOneAtATime) {
  const struct {
    std::string_view s;
    std::u32string decoded;
  } kCases[] = {
      {"\xff", U"\uFFFD"},
      {"\xe0\x80\x80", U"\uFFFD\uFFFD\uFFFD"}, // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"}, // surrogate
      {"\xe0\xa6", U"\uFFFD\uFFFD"},           // cut short
      {"a\xc3", U"a\uFFFD"},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(to_utf32(c.s), c.decoded);
}

TEST(Utf8, CharactersAreWholeSequencesOrSingleBadBytes) {
  // A lead byte counts only with its continuation bytes: "\xE0ka" is three characters.
  const struct {
    std::string_view s;
    std::size_t first_length;
    std::string_view last;
    bool valid;
  } kCases[] = {
      {"ka", 1, "a", true},
      {"\xE0ka", 1, "a", false},
      {"\xE0\xA6\x95", 3, "\xE0\xA6\x95", true}, // ক
      {"\xE0\xA6", 1, "\xA6", false},
      {"\xF0\x9F\x98\x80!", 4, "!", true},
      {"a\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80", true},
      {"\xC0\xAF", 1, "\xAF", false}, // overlong
      {"\xF5\x80\x80\x80", 1, "\x80", false},
      {"\x80", 1, "\x80", false},
  };
  for (const auto &c : kCases) {
    EXPECT_EQ(sequence_length(c.s, 0), c.first_length) << c.s;
    EXPECT_EQ(first_char(c.s).size(), c.first_length) << c.s;
    EXPECT_EQ(last_char(c.s), c.last) << c.s;
    EXPECT_EQ(is_valid(c.s), c.valid) << c.s;
  }
  EXPECT_EQ(first_char(""), "");
  EXPECT_EQ(last_char(""), "");
}

// Validation and repair read runs of ASCII and of three-byte letters several bytes at a time:
// every mix of good and bad pieces, at every place in such runs, agrees with the decoder
// reading one character at a time.
TEST(Utf8, ValidationAgreesWithTheDecoderInRuns) {
  const std::string_view kPieces[] = {
      "a",   "abcdefgh",    "\xE0\xA6\x95", "\xE0\xA7\x8D", "\xE2\x80\x94", "\xEF\xBF\xBD",
      "\xED\x9F\xBF", // the last before the surrogates
      "\xE0\x80\x80", "\xED\xA0\x80", "\xE0\xA6",     "\xE0",         "\x80",
      "\xC3\xA9",  "\xF0\x9F\x98\x80", "\xC0\xAF",
  };
  for (std::string_view a : kPieces)
    for (std::string_view b : kPieces)
      for (std::string_view c : kPieces) {
        const std::string s = std::string(a) + std::string(b) + "\xE0\xA6\x95\xE0\xA6\x95" +
                              std::string(c);
        const std::string decoded = to_utf8(to_utf32(s));
        const bool valid = decoded == s;
        EXPECT_EQ(is_valid(s), valid) << s;
        const std::optional<std::string> fixed = repaired(s);
        EXPECT_EQ(fixed.has_value(), !valid) << s;
        if (fixed)
          EXPECT_EQ(*fixed, decoded) << s;
      }
}

} // namespace
} // namespace tovk::utf8
