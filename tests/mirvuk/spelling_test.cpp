// The one spelling of ড় ঢ় য় and the prefix search over text written either way.
#include "mirvuk/spelling.h"
#include "mirvuk/velto/suggest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

#define SPLIT_RA "\u09A1\u09BC"
#define SPLIT_RHA "\u09A2\u09BC"
#define SPLIT_YA "\u09AF\u09BC"

TEST(BanglaSpelling, FoldsTheSplitFormsOnly) {
  const struct {
    std::string_view text, folded;
    std::size_t first_split;
  } cases[] = {
      {"", "", std::string_view::npos},
      {"আমি", "আমি", std::string_view::npos},
      {"বা" SPLIT_RA "ি", "বা\u09DCি", 6},
      {"আষা" SPLIT_RHA, "আষা\u09DD", 9},
      {SPLIT_YA "া" SPLIT_YA, "\u09DFা\u09DF", 0},
      {"ab " SPLIT_YA SPLIT_RA "!", "ab \u09DF\u09DC!", 3},
      // A nukta after any other letter, or alone, is not one of the three letters.
      {"\u099C\u09BC \u09BC", "\u099C\u09BC \u09BC", std::string_view::npos},
      // Already single: unchanged, and mixed text keeps its single letters.
      {"\u09DF" SPLIT_YA, "\u09DF\u09DF", 3},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(mirvuk::fold_bangla_spelling(c.text), c.folded) << c.text;
    EXPECT_EQ(mirvuk::find_split_spelling(c.text), c.first_split) << c.text;
  }
}

TEST(BanglaSpelling, PrefixSearchTakesEitherSpellingAndAnswersInOne) {
  const auto words = mirvuk::build_word_set(
      {mirvuk::word_set_key("বা\u09DCি"), mirvuk::word_set_key("বা\u09DCা")});
  const auto dict = mirvuk::WordSet::open(words);
  ASSERT_TRUE(dict);
  for (std::string_view prefix : {"বা\u09DC", "বা" SPLIT_RA})
    EXPECT_THAT(mirvuk::suggest_bangla_prefix(*dict, prefix),
                ::testing::UnorderedElementsAre("বা\u09DCি", "বা\u09DCা"))
        << prefix;
}

} // namespace
