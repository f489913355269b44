// The built-in word finder data: its form, the fixed tables and the quoted rows.
#include "mirvuk/velto/suggest.h"
#include "mirvuk/word_frequency.h"
#include "mirvuk/word_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <mirvuk_wordsets.h>

namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::Not;

const mirvuk::PhoneticSuggester &finder() {
  static const mirvuk::PhoneticSuggester f = mirvuk::build_phonetic_suggester();
  return f;
}

std::size_t chars(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xC0) != 0x80;
  return n;
}

TEST(BuiltinData, FixedTablesHaveTheirCountsAndOrder) {
  EXPECT_EQ(mirvuk::OPTIONAL_SUFFIXES.front(), "ঁ");
  EXPECT_EQ(mirvuk::OPTIONAL_SUFFIXES[5], "্ব");
  EXPECT_EQ(mirvuk::OPTIONAL_SUFFIXES.back(), "্য্ঃ");
  EXPECT_EQ(std::set(mirvuk::OPTIONAL_SUFFIXES.begin(), mirvuk::OPTIONAL_SUFFIXES.end()).size(),
            23u);
  // Distinct low bytes: the prefix search tells letters apart by them.
  std::set<unsigned> low;
  for (char32_t c : mirvuk::BANGLA_ALPHABET)
    low.insert(c & 0xFF);
  EXPECT_EQ(low.size(), 61u);
  EXPECT_EQ(mirvuk::BANGLA_ALPHABET[0], U'অ');
  EXPECT_EQ(mirvuk::BANGLA_ALPHABET[56], U'\u09DF');
  EXPECT_EQ(mirvuk::BANGLA_ALPHABET[60], U'্');
}

// The program opens its compiled-in word-sets without summing them: they are whole, checksum
// and all.
TEST(BuiltinData, WordSetsPassTheFullCheck) {
  for (const char *path : {"dictionary.mvws", "word_frequency.mvws", "chunk_keys.mvws"}) {
    const tovk::embed::File *file = tovk::embed::find(mirvuk_wordsets(), path);
    ASSERT_NE(file, nullptr) << path;
    const auto set = mirvuk::WordSet::open(file->data);
    EXPECT_TRUE(set.has_value()) << path << ": " << set.error();
  }
}

TEST(BuiltinData, ChunkKeysAreTheBlockNames) {
  const auto &blocks = finder().blocks();
  EXPECT_EQ(blocks.size(), 166u);
  const mirvuk::WordSet &keys = mirvuk::builtin_chunk_keys();
  EXPECT_EQ(keys.key_count(), 166u);
  for (const auto &[name, block] : blocks) {
    EXPECT_TRUE(keys.contains(name)) << name;
    EXPECT_GE(name.size(), 1u);
    EXPECT_LE(name.size(), 5u);
    EXPECT_THAT(block.transliterate, Not(IsEmpty())) << name;
    EXPECT_EQ(block.entire_block_optional.has_value(), name == "o") << name;
  }
  for (std::string_view key : {"chchh", "t``", "ngkkh", "zzh", "O", "0", "9"})
    EXPECT_TRUE(blocks.contains(std::string(key))) << key;
}

TEST(BuiltinData, QuotedBlocksAreExact) {
  const auto &blocks = finder().blocks();
  const std::vector<std::string> o = {"অ", "ও", "ো", "অ্য", "য়", "য়ো"};
  const struct {
    std::string key;
    std::vector<std::string> spellings;
  } cases[] = {
      {"0", {"০", "0", "শূন্য"}},
      {"O", o},
      {"o", o},
      {"a",
       {"অ্য", "অ্যা", "এ্য", "এ্যা", "অ", "আ", "এ", "া", "্যা", "\u200Cা", "\u200C্যা", "\u200Dা",
        "\u200D্যা", "য়া"}},
      {"t", {"ট", "ত", "ৎ"}},
      {"t``", {"ৎ"}},
      {"kh", {"খ", "ক্ষ", "কঃ", "কহ", "কহ্", "কহ্\u200C", "ক্ঃ", "ক্হ", "ক্হ্", "ক্হ্\u200C"}},
      {"y", {"য়", "ইয়", "্য", "\u200C্য", "\u200D্য"}},
      {"b", {"ব"}},
      {"k", {"ক"}},
      {"q", {"ক"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(blocks.at(c.key).transliterate, c.spellings) << c.key;
  EXPECT_EQ(blocks.at("o").entire_block_optional, true);
  for (int d = 0; d <= 9; ++d) {
    const auto &digit = blocks.at(std::to_string(d)).transliterate;
    ASSERT_EQ(digit.size(), 3u);
    EXPECT_EQ(digit[1], std::to_string(d));
  }
}

TEST(BuiltinData, DictionaryIsCompactAndInTheEngineSpelling) {
  const mirvuk::WordSet &dict = mirvuk::builtin_dictionary();
  EXPECT_LE(dict.byte_size(), 1u << 20);
  EXPECT_GT(dict.key_count(), 100000u);
  for (std::string_view word : {"আমি", "কবিতা", "বাংলাদেশ", "বাড়ি", "অনুসন্ধানকারী", "অকস্মাৎ"})
    EXPECT_TRUE(dict.contains(mirvuk::word_set_key(word))) << word;
  // Precomposed ড় and য়, never the letter followed by the nukta.
  EXPECT_FALSE(dict.contains(mirvuk::word_set_key("বাড\u09BCি")));
  EXPECT_FALSE(dict.contains(mirvuk::word_set_key("আমায\u09BC")));
}

TEST(BuiltinData, SearchesFindTheQuotedWords) {
  const struct {
    std::string_view roman;
    std::vector<std::string> some_words;
  } cases[] = {
      {"kobita", {"কবিতা"}},        {"ami", {"আমি"}},
      {"achhe", {"আছে", "আঁচে"}},    {"1", {"এক"}},
      {"bangladesh", {"বাংলাদেশ"}}, {"onusondhankari", {"অনুসন্ধানকারী"}},
  };
  for (const auto &c : cases) {
    const auto found = mirvuk::suggest_phonetic(finder(), c.roman);
    for (const auto &word : c.some_words)
      EXPECT_THAT(found, Contains(word)) << c.roman;
  }
  EXPECT_THAT(mirvuk::suggest_phonetic(finder(), "12"), IsEmpty());
  EXPECT_THAT(mirvuk::suggest_phonetic(finder(), "t`"), IsEmpty());
}

// Running text carries typos; the dictionary takes its words only when they are no slip of a
// listed word (the full rule is checked against the sources by EngineData.DictionaryRule).
TEST(BuiltinData, RunningTextTyposAreLeftOutAndItsInflectionsKept) {
  const mirvuk::WordSet &dictionary = mirvuk::builtin_dictionary();
  const mirvuk::WordSet &in_use = mirvuk::builtin_word_frequencies();
  const auto has = [&](const mirvuk::WordSet &set, std::string_view word) {
    return &set == &in_use ? mirvuk::word_frequency_in(set, word).has_value()
                           : set.contains(mirvuk::word_set_key(word));
  };
  for (std::string_view typo : {"তমাকে", "রাজনিতি", "আনেক", "বেথা", "খুজি", "সন্ধা", "শে", "জাই"})
    EXPECT_FALSE(has(dictionary, typo)) << typo;
  for (std::string_view word : {"তোমাকে", "রাজনীতি", "অনেক", "ব্যথা", "বার্তায়", "ঘটনায়", "বোতলে",
                                "লোভে", "চাচ্ছি", "ফেসবুক", "কাঁদো", "দিবো"})
    EXPECT_TRUE(has(dictionary, word) && has(in_use, word)) << word;
  EXPECT_GT(in_use.key_count(), 10000u);
  EXPECT_LT(in_use.key_count(), dictionary.key_count());
}

// A search reads a found word's frequency class at the node where it found the word: the
// dictionary must hold every listed word's class as the frequency set does, and no other.
TEST(BuiltinData, DictionaryHoldsEachWordsFrequencyClass) {
  const mirvuk::WordSet &dictionary = mirvuk::builtin_dictionary();
  const mirvuk::WordSet &in_use = mirvuk::builtin_word_frequencies();
  std::ifstream lines(TOVK_SOURCE_DIR "/data/dictionary.txt");
  ASSERT_TRUE(lines);
  std::size_t words = 0, counted = 0;
  for (std::string word; std::getline(lines, word);) {
    if (word.empty())
      continue;
    ++words;
    const auto node = dictionary.walk(dictionary.root(), mirvuk::word_set_key(word));
    ASSERT_TRUE(node && dictionary.is_final(*node)) << word;
    const std::optional<std::uint8_t> expected = mirvuk::word_frequency_in(in_use, word);
    ASSERT_EQ(mirvuk::word_frequency_after(dictionary, *node), expected) << word;
    counted += expected.has_value();
  }
  EXPECT_GT(counted, 10000u);
  EXPECT_LT(counted, words);
}

// The class of each word a search found is the frequency set's; words it did not find, and
// every word after a text without chunks, are not known to it.
TEST(BuiltinData, SearchesKnowTheClassOfTheWordsTheyFound) {
  const mirvuk::WordSet &in_use = mirvuk::builtin_word_frequencies();
  mirvuk::PhoneticSearch search(finder());
  std::size_t checked = 0;
  for (std::string_view word : {"shobai", "sari", "ami", "korchi", "rahim", "padma", "bangladesh"})
    for (std::size_t n = 1; n <= word.size(); ++n) {
      const mirvuk::PhoneticWords found = search.search(word.substr(0, n));
      for (const auto *list : {&found.words, &found.inherent_a})
        for (const std::string &w : *list) {
          const auto known = search.found_frequency(w);
          ASSERT_TRUE(known.has_value()) << w;
          ASSERT_EQ(*known, mirvuk::word_frequency_in(in_use, w)) << w;
          ++checked;
        }
    }
  EXPECT_GT(checked, 100u);
  search.search("ami");
  EXPECT_EQ(search.found_frequency("আমি"), std::optional(mirvuk::word_frequency_in(in_use, "আমি")));
  EXPECT_FALSE(search.found_frequency("কবিতা").has_value());
  EXPECT_FALSE(search.found_frequency("আম").has_value()); // a prefix of a found word
  search.search("`");
  EXPECT_FALSE(search.found_frequency("আমি").has_value());
}

TEST(BuiltinData, PrefixSearchKeepsToItsLengths) {
  const auto three = mirvuk::suggest_bangla_prefix("কর");
  for (std::string_view word : {"করা", "করি", "করে"})
    EXPECT_THAT(three, Contains(std::string(word)));
  for (const auto &word : three)
    EXPECT_EQ(chars(word), 3u) << word;
  const auto longer = mirvuk::suggest_bangla_prefix("করতে");
  EXPECT_THAT(longer, Not(IsEmpty()));
  EXPECT_THAT(longer, Not(Contains(std::string("করতে"))));
  for (const auto &word : longer) {
    EXPECT_GT(chars(word), 4u) << word;
    EXPECT_LE(chars(word), 9u) << word;
  }
}

} // namespace
