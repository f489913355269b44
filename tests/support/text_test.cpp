#include "support/text.h"

#include <gtest/gtest.h>

namespace tovk::text {
namespace {

TEST(Text, CountsAndCutsByScalar) {
  const struct {
    std::string_view s;
    std::size_t scalars, utf16;
  } kCases[] = {{"", 0, 0}, {"abc", 3, 3}, {"বাংলা", 5, 5}, {"a😀b", 3, 4}, {"é", 1, 1}};
  for (const auto &c : kCases) {
    EXPECT_EQ(utf8::count_scalars(c.s), c.scalars) << c.s;
    EXPECT_EQ(count_utf16_units(c.s), c.utf16) << c.s;
    EXPECT_EQ(utf8::to_utf8(utf8::to_utf32(c.s)), c.s);
  }
  EXPECT_EQ(utf8::take_scalars("বাংলা", 2), "বা");
  EXPECT_EQ(utf8::take_scalars("a😀b", 9), "a😀b");
  EXPECT_EQ(utf8::scalar_offset("a😀b", 2), 5u);
}

TEST(Text, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim("\u3000\t hi there\u00a0\n"), "hi there");
  EXPECT_EQ(trim_start("  x "), "x ");
  EXPECT_EQ(trim_end("  x \u2003"), "  x");
  EXPECT_EQ(trim("\u200bx\u200b"), "\u200bx\u200b"); // zero-width space is not white space
  EXPECT_EQ(trim(" \u0985 "), "\u0985");
  EXPECT_EQ(trim("   "), "");
}

} // namespace
} // namespace tovk::text
