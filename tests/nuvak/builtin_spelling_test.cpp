// Every built-in table writes ড় ঢ় য় as single code points: a table that wrote the letter and
// the nukta would show look-alike duplicates and miss dictionary words. (The dictionary and the
// blocks are refused at build time by the word-set tool.)
#include <gtest/gtest.h>

#include "data/autocorrect_map.h"
#include "data/suffix_map.h"
#include "mirvuk/spelling.h"
#include "mirvuk/velto/suggest.h"
#include "nuvak/tables.h"
#include "pelkin/parser.h"
#include "pelkin/qirel.h"

namespace nuvak {
namespace {

void expect_one_spelling(std::string_view text, std::string_view where) {
  EXPECT_EQ(mirvuk::find_split_spelling(text), std::string_view::npos) << where << ": " << text;
}

TEST(BuiltinSpelling, NoTableWritesTheLetterAndTheNukta) {
  for (const pelkin::TranscriptionPattern &rule : pelkin::VELTO_PATTERNS) {
    expect_one_spelling(rule.output, rule.roman);
    for (const pelkin::ContextualOutput &alt : rule.alternatives)
      expect_one_spelling(alt.output, rule.roman);
  }
  for (std::size_t g = 0; g < pelkin::QIREL_GROUP_COUNT; ++g)
    for (const pelkin::QirelEntry &e : pelkin::qirel_group_entries(pelkin::QirelGroupId(g)))
      expect_one_spelling(e.output, e.key);

  for (const auto &[roman, bangla] : load_suffix_map())
    expect_one_spelling(bangla, "suffix " + roman);
  const pelkin::VeltoTranscriber velto;
  for (const auto &[typed, fixed] : load_autocorrect_map()) {
    std::string out;
    velto.transcribe(fixed, out);
    expect_one_spelling(out, "autocorrect " + typed);
  }
  for (const auto &[word, emoji] : builtin_engine_tables()->emoji_by_bangla_word.rows())
    expect_one_spelling(word, "emoji word");

  const mirvuk::PhoneticSuggester finder = mirvuk::build_phonetic_suggester();
  for (const auto &[name, block] : finder.blocks())
    for (const std::string &spelling : block.transliterate)
      expect_one_spelling(spelling, "block " + name);
  for (std::string_view suffix : mirvuk::OPTIONAL_SUFFIXES)
    expect_one_spelling(suffix, "optional suffix");
}

} // namespace
} // namespace nuvak
