// Lower-casing by our own Unicode table, the same on every platform and locale.
#include <gtest/gtest.h>

#include "humanize/text_p.h"

namespace tovk::humanize {
namespace {

TEST(LowerWord, FollowsTheUnicodeMappingsBeyondAsciiAndSixteenBits) {
  const struct {
    std::string_view in, out;
  } kCases[] = {
      {"PLAN", "plan"},
      {"ZOË", "zoë"},
      {"ÀÉÎÕÜ", "àéîõü"},
      {"ĀĂĄĆ", "āăąć"},                // pairs that alternate upper and lower
      {"ΟΔΟΣ", "οδος"},                // final sigma at the end of a cased word
      {"ΣΑΣ", "σας"},
      {"Σ", "σ"},                      // a sigma alone is not final
      {"İSTANBUL", "i\u0307stanbul"},  // the one full mapping that lengthens
      {"ДОМ", "дом"},
      {"ԱԲ", "աբ"},                    // Armenian
      {"ᏣᎳᎩ", "ꮳꮃꭹ"},                  // Cherokee lowers above U+AB00
      {"Ⓐ", "ⓐ"},
      {"ＡＢ", "ａｂ"},                // fullwidth
      {"\U00010400\U00010401", "\U00010428\U00010429"}, // Deseret, beyond 16 bits
      {"\U0001E900", "\U0001E922"},   // Adlam
      {"আমি ১২৩", "আমি ১২৩"},          // Bangla and digits have no case
      {"PLANআমিÉ", "planআমিé"},        // a letter past ASCII and Bangla after both
      {"ǅ", "ǆ"},                      // title case
      {"ß", "ß"},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(lower_word(c.in), c.out) << c.in;
}

} // namespace
} // namespace tovk::humanize
