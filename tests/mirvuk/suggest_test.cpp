#include "mirvuk/velto/suggest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>

#include "mirvuk/word_frequency.h"

namespace {

using mirvuk::PhoneticSuggester;
using mirvuk::WordSet;
using ::testing::UnorderedElementsAreArray;

std::string word_set_of(const std::vector<std::string> &words) {
  std::vector<std::string> keys;
  for (const auto &w : words)
    keys.push_back(mirvuk::word_set_key(w));
  return mirvuk::build_word_set(std::move(keys));
}

// A few blocks shaped like the real ones: "o" may be skipped, "O" may not.
constexpr std::string_view kBlocks = R"({
  "k": {"transliterate": ["ক"], "count": 1},
  "kh": {"transliterate": ["খ", "ক্ষ"], "count": 2},
  "b": {"transliterate": ["ব"], "count": 1},
  "c": {"transliterate": ["চ", "চ্"], "count": 2},
  "i": {"transliterate": ["ই", "ি"], "count": 2},
  "t": {"transliterate": ["ট", "ত", "ৎ"], "count": 3},
  "t``": {"transliterate": ["ৎ"], "count": 1},
  "a": {"transliterate": ["আ", "া"], "count": 2},
  "m": {"transliterate": ["ম"], "count": 1},
  "r": {"transliterate": ["র"], "count": 1},
  "ng": {"transliterate": ["ং", "ঙ"], "count": 2},
  "O": {"transliterate": ["অ", "ও", "ো"], "count": 3},
  "o": {"transliterate": ["অ", "ও", "ো"], "count": 3, "entireBlockOptional": true},
  "1": {"transliterate": ["১", "1", "এক"], "count": 3}
})";

const std::vector<std::string> kWords = {"ক",   "কো", "কবিতা", "কবি", "কত",  "ক্ত",  "আমি",
                                         "অমি", "ওম", "অম",    "বাত", "বাট", "বাৎ", "রং",
                                         "রঙ",  "খা", "ক্ষা",   "চ্",   "এক",  "রাং", "কাঁ"};

class Suggest : public ::testing::Test {
protected:
  Suggest()
      : dict_bytes_(word_set_of(kWords)), key_bytes_(chunk_keys()),
        dict_(*WordSet::open(dict_bytes_)), keys_(*WordSet::open(key_bytes_)),
        finder_(*PhoneticSuggester::from_data(
            kBlocks, {mirvuk::OPTIONAL_SUFFIXES.begin(), mirvuk::OPTIONAL_SUFFIXES.end()}, dict_,
            keys_)) {}

  static std::string chunk_keys() {
    std::vector<std::string> keys;
    const auto parsed = PhoneticSuggester::from_data(kBlocks, {}, dummy(), dummy());
    for (const auto &[name, block] : parsed->blocks())
      keys.push_back(name);
    return mirvuk::build_word_set(keys);
  }
  static const WordSet &dummy() {
    static const std::string bytes = mirvuk::build_word_set({});
    static const WordSet set = *WordSet::open(bytes);
    return set;
  }

  std::vector<std::string> suggest(std::string_view text) {
    return mirvuk::suggest_phonetic(finder_, text);
  }

  std::string dict_bytes_, key_bytes_;
  WordSet dict_, keys_;
  PhoneticSuggester finder_;
};

TEST(NormaliseRoman, FoldsCaseMarksLeadingOAndDropsOtherCharacters) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"k.o", "kO"},  {"k-O", "kO"},      {"Kobita", "kobita"}, {"ko", "ko"},  {"kO", "ko"},
      {"O", "O"},     {"o", "O"},         {" \t o\u00A0", "O"}, {"...", ""},   {"", ""},
      {"t``", "t``"}, {"Ami12", "ami12"}, {"\u09E7\u0964", ""}, {"a o", "aO"}, {"ও", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(mirvuk::normalise_roman(c.in), c.out) << c.in;
}

TEST_F(Suggest, FindsDictionaryWordsChunkByChunk) {
  const struct {
    std::string_view roman;
    std::vector<std::string> words;
  } cases[] = {
      {"kobita", {"কবিতা"}},
      {"Kobi", {"কবি"}},
      {"ami", {"আমি"}},
      // "o" may be skipped, so "ko" also finds the words for "k".
      {"ko", {"ক", "কো"}},
      // A leading o is "O", which is never skipped.
      {"om", {"ওম", "অম"}},
      {"  O  ", {}},
      // k.o searches "k" then "O": the full stop makes the o a leading one.
      {"k.o", {"কো"}},
      // Optional suffixes after a chunk: the hasanta joins ক and ত, the
      // candrabindu follows the vowel sign.
      {"kt", {"কত", "ক্ত"}},
      {"ka", {"কাঁ"}},
      // Longest chunk first: "kh" is one chunk, not "k" then "h".
      {"kha", {"খা", "ক্ষা"}},
      {"1", {"এক"}},
      {"", {}},
      {"   ", {}},
      {"...", {}},
      {"\u09E7\u0964", {}},
  };
  for (const auto &c : cases)
    EXPECT_THAT(suggest(c.roman), UnorderedElementsAreArray(c.words)) << c.roman;
}

// A text's first chunk leads where its block alone decides, made once for the finder by the
// first search that meets the block: searches on several threads at once, each with a finder's
// copy, all find the same words.
TEST_F(Suggest, FirstSearchesOnSeveralThreadsFindTheSameWords) {
  const struct {
    std::string_view roman;
    std::vector<std::string> words;
  } cases[] = {
      {"kobita", {"কবিতা"}}, {"ko", {"ক", "কো"}}, {"kt", {"কত", "ক্ত"}},
      {"ka", {"কাঁ"}},       {"kha", {"খা", "ক্ষা"}}, {"om", {"ওম", "অম"}},
  };
  std::vector<std::vector<std::vector<std::string>>> found(4);
  std::vector<std::thread> threads;
  for (auto &out : found)
    threads.emplace_back([&out, &cases, finder = finder_] {
      mirvuk::PhoneticSearch search(finder);
      for (const auto &c : cases)
        out.push_back(search.suggest(c.roman));
    });
  for (std::thread &t : threads)
    t.join();
  for (const auto &out : found)
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_THAT(out[i], UnorderedElementsAreArray(cases[i].words)) << cases[i].roman;
}

// Spellings of one length that reach one node (their words go on alike, as ক and খ here) each
// keep their words; a spelling that is another and a suffix (ক্, ক + ্) finds its words once.
TEST(SuggestStates, OneNodeAndLengthKeepEachText) {
  constexpr std::string_view blocks = R"({
    "k": {"transliterate": ["ক", "খ", "ক্"], "count": 3},
    "t": {"transliterate": ["ত"], "count": 1},
    "o": {"transliterate": ["ো"], "count": 1, "entireBlockOptional": true}
  })";
  const std::string dict_bytes = word_set_of({"কত", "খত", "কোত"});
  const std::string key_bytes = mirvuk::build_word_set({"k", "o", "t"});
  const WordSet dict = *WordSet::open(dict_bytes), keys = *WordSet::open(key_bytes);
  const auto finder = PhoneticSuggester::from_data(
      blocks, {mirvuk::OPTIONAL_SUFFIXES.begin(), mirvuk::OPTIONAL_SUFFIXES.end()}, dict, keys);
  ASSERT_TRUE(finder.has_value()) << finder.error();
  EXPECT_THAT(mirvuk::suggest_phonetic(*finder, "kt"), UnorderedElementsAreArray({"কত", "খত"}));
  EXPECT_THAT(mirvuk::suggest_phonetic(*finder, "kot"),
              UnorderedElementsAreArray({"কত", "খত", "কোত"}));
}

// Only the built-in dictionary holds the frequency classes.
TEST_F(Suggest, FoundWordsOfAnotherDictionaryHaveNoKnownClass) {
  mirvuk::PhoneticSearch search(finder_);
  ASSERT_THAT(search.search("ami").words, ::testing::Contains("আমি"));
  EXPECT_FALSE(search.found_frequency("আমি").has_value());
}

TEST_F(Suggest, ChunkRulesAtTheEdges) {
  // The first walk ends inside "t``" and no shorter key is tried.
  EXPECT_TRUE(suggest("t`").empty());
  // A later chunk falls back to the longest complete key; a remainder that starts
  // no key is ignored.
  EXPECT_THAT(suggest("bat`"), UnorderedElementsAreArray({"বাত", "বাট", "বাৎ"}));
  EXPECT_THAT(suggest("k`"), UnorderedElementsAreArray({"ক"}));
  // A first chunk that is no key at all.
  EXPECT_TRUE(suggest("zz").empty());
}

TEST_F(Suggest, AWordReachedTwiceIsListedOnce) {
  // "চ্" is both a spelling of "c" and "চ" followed by the hasanta suffix;
  // "রং" and "রঙ" are two words, each listed once.
  EXPECT_THAT(suggest("c"), UnorderedElementsAreArray({"চ্"}));
  EXPECT_THAT(suggest("rong"), UnorderedElementsAreArray({"রং", "রঙ"}));
  EXPECT_THAT(suggest("rang"), UnorderedElementsAreArray({"রাং"}));
}

// After a consonant a typed "a" may stand for the inherent vowel: its words come apart from
// the plain ones, never at the end of the word (where "a" means া) and never after a vowel.
TEST(SuggestInherentA, ReadsAnAAfterAConsonantAsTheInherentVowel) {
  constexpr std::string_view blocks = R"({
    "k": {"transliterate": ["ক"], "count": 1},
    "m": {"transliterate": ["ম"], "count": 1},
    "i": {"transliterate": ["ি", "ই"], "count": 2},
    "a": {"transliterate": ["আ", "া"], "count": 2},
    "o": {"transliterate": ["ো"], "count": 1, "entireBlockOptional": true}
  })";
  const std::string dict_bytes = word_set_of({"ক", "কাম", "কম", "কমি", "কিম", "কমক"});
  const std::string key_bytes = mirvuk::build_word_set({"a", "i", "k", "m", "o"});
  const WordSet dict = *WordSet::open(dict_bytes), keys = *WordSet::open(key_bytes);
  const auto finder = PhoneticSuggester::from_data(
      blocks, {mirvuk::OPTIONAL_SUFFIXES.begin(), mirvuk::OPTIONAL_SUFFIXES.end()}, dict, keys);
  ASSERT_TRUE(finder.has_value()) << finder.error();
  const struct {
    std::string_view roman;
    std::vector<std::string> words, inherent_a;
  } cases[] = {
      {"kam", {"কাম"}, {"কম"}}, {"kami", {}, {"কমি"}},
      {"kamak", {}, {"কমক"}},   {"ka", {}, {}}, // a final "a" is া: ক is not offered
      {"kiam", {}, {}}, // after a vowel "a" is a letter of its own: no কিম
      {"kom", {"কম"}, {}},      {"am", {}, {}}, // nothing before it
  };
  mirvuk::PhoneticSearch search(*finder);
  for (const auto &c : cases) {
    const mirvuk::PhoneticWords found = search.search(c.roman);
    EXPECT_THAT(found.words, UnorderedElementsAreArray(c.words)) << c.roman;
    EXPECT_THAT(found.inherent_a, UnorderedElementsAreArray(c.inherent_a)) << c.roman;
    EXPECT_EQ(mirvuk::suggest_phonetic(*finder, c.roman), found.words) << c.roman;
  }
}

// A loose search also reads a spelling's last letter, a plain stop, as its aspirate, which
// writers leave out (dud: দুধ, buddi: বুদ্ধি), at most two letters a word, and never where the
// block spells the aspirate itself (kotha: থ is a spelling of "th"). The words so found come
// apart from the others; a plain search finds none.
TEST(SuggestLoose, ReadsAPlainStopAsItsAspirate) {
  constexpr std::string_view blocks = R"({
    "b": {"transliterate": ["ব"], "count": 1},
    "d": {"transliterate": ["দ", "ড"], "count": 2},
    "dd": {"transliterate": ["দ্দ", "দ্ড", "ড্ড"], "count": 3},
    "k": {"transliterate": ["ক"], "count": 1},
    "t": {"transliterate": ["ত", "ট"], "count": 2},
    "th": {"transliterate": ["থ", "ত"], "count": 2},
    "u": {"transliterate": ["ু"], "count": 1},
    "i": {"transliterate": ["ি"], "count": 1},
    "a": {"transliterate": ["আ", "া"], "count": 2},
    "o": {"transliterate": ["ো"], "count": 1, "entireBlockOptional": true}
  })";
  const std::string dict_bytes = word_set_of(
      {"দুধ", "দুদ", "বুদ্ধি", "বুদ্ঢি", "কথা", "কতা", "ধুধ", "ধুধু", "ধধধ", "ঢাক", "ভাত", "ঠিক", "ভাথ"});
  const std::string key_bytes =
      mirvuk::build_word_set({"a", "b", "d", "dd", "i", "k", "o", "t", "th", "u"});
  const WordSet dict = *WordSet::open(dict_bytes), keys = *WordSet::open(key_bytes);
  const auto finder = PhoneticSuggester::from_data(
      blocks, {mirvuk::OPTIONAL_SUFFIXES.begin(), mirvuk::OPTIONAL_SUFFIXES.end()}, dict, keys);
  ASSERT_TRUE(finder.has_value()) << finder.error();
  const struct {
    std::string_view roman;
    std::vector<std::string> words, loose;
  } cases[] = {
      {"dud", {"দুদ"}, {"দুধ", "ধুধ"}}, // one letter and two
      {"dudu", {}, {"ধুধু"}},
      {"buddi", {}, {"বুদ্ধি", "বুদ্ঢি"}}, // a conjunct's last letter; two of the three share a head
      {"kota", {"কতা"}, {"কথা"}},
      {"kotha", {"কথা", "কতা"}, {}}, // the block spells থ: no loose reading of its ত
      {"dak", {}, {"ঢাক"}},          // ড as ঢ
      {"dodod", {}, {}},             // ধধধ would take three
      {"bat", {}, {"ভাত", "ভাথ"}},   // ব as ভ, and ত as থ too
      {"tik", {}, {"ঠিক"}},          // ট as ঠ
  };
  mirvuk::PhoneticSearch loose(*finder, true), plain(*finder);
  for (const auto &c : cases) {
    const mirvuk::PhoneticWords found = loose.search(c.roman);
    EXPECT_THAT(found.words, UnorderedElementsAreArray(c.words)) << c.roman;
    EXPECT_THAT(found.loose, UnorderedElementsAreArray(c.loose)) << c.roman;
    EXPECT_EQ(plain.search(c.roman).words, found.words) << c.roman;
    EXPECT_TRUE(plain.search(c.roman).loose.empty()) << c.roman;
  }
}

// Over the built-in dictionary a loose search gives only the loose words that running text
// uses, the only ones ever offered; those it gives are still found (dormo: ধর্ম, kota: কথা).
TEST(SuggestLoose, BuiltInDictionaryGivesOnlyLooseWordsInUse) {
  mirvuk::PhoneticSearch search(mirvuk::build_phonetic_suggester(), true);
  const mirvuk::WordSet &in_use = mirvuk::builtin_word_frequencies();
  std::size_t seen = 0;
  for (std::string_view word : {"dormo", "kota", "dud", "bat", "tik", "baba", "dak", "gore"})
    for (std::size_t n = 1; n <= word.size(); ++n) {
      const mirvuk::PhoneticWords found = search.search(word.substr(0, n));
      for (const std::string &loose : found.loose) {
        ++seen;
        EXPECT_TRUE(mirvuk::word_frequency_in(in_use, loose).has_value())
            << word.substr(0, n) << ": " << loose;
      }
    }
  EXPECT_GT(seen, 0u);
  EXPECT_THAT(search.search("dormo").loose, ::testing::Contains("ধর্ম"));
  EXPECT_THAT(search.search("kota").loose, ::testing::Contains("কথা"));
}

// A text that spells many words gives them all, sorted, each once: two hundred here, more than
// a typed word's search mostly finds, half of them found after the others by a suffix (্).
TEST(SuggestStates, ManyWordsComeSortedOnce) {
  const std::vector<std::string> letters = {"ক", "খ", "গ", "ঘ", "ঙ", "চ", "ছ", "জ", "ঝ", "ঞ"};
  std::string spellings;
  std::vector<std::string> words;
  for (const std::string &first : letters) {
    spellings += (spellings.empty() ? "\"" : ", \"") + first + "\"";
    for (const std::string &second : letters) {
      words.push_back(first + second);
      words.push_back(first + second + "্");
    }
  }
  const std::string blocks = R"({"k": {"transliterate": [)" + spellings + R"(]}, "t": {"transliterate": [)" +
                             spellings + "]}}";
  const std::string dict_bytes = word_set_of(words);
  const std::string key_bytes = mirvuk::build_word_set({"k", "t"});
  const WordSet dict = *WordSet::open(dict_bytes), keys = *WordSet::open(key_bytes);
  const auto finder = PhoneticSuggester::from_data(
      blocks, {mirvuk::OPTIONAL_SUFFIXES.begin(), mirvuk::OPTIONAL_SUFFIXES.end()}, dict, keys);
  ASSERT_TRUE(finder.has_value()) << finder.error();
  std::ranges::sort(words);
  EXPECT_EQ(mirvuk::PhoneticSearch(*finder).search("kt").words, words);
}

TEST(SuggesterData, RefusesBlocksThatAreNotBlockRecords) {
  const std::string bytes = mirvuk::build_word_set({});
  const WordSet set = *WordSet::open(bytes);
  const struct {
    std::string_view json, error;
  } cases[] = {
      {"[]", "blocks are not a JSON object"},
      {"{", "blocks are not a JSON object"},
      {R"({"k": 1})", "block k is not an object"},
      {R"({"k": {"count": 1}})", "block k has no transliterate array"},
      {R"({"k": {"transliterate": [1]}})", "block k has a non-text spelling"},
      {R"({"k": {"transliterate": [], "entireBlockOptional": "yes"}})",
       "block k has a non-boolean entireBlockOptional"},
  };
  for (const auto &c : cases) {
    const auto built = PhoneticSuggester::from_data(c.json, {}, set, set);
    ASSERT_FALSE(built.has_value()) << c.json;
    EXPECT_EQ(built.error(), c.error);
  }
  const auto lenient = PhoneticSuggester::from_data(
      R"({"k": {"transliterate": ["ক"], "entireBlockOptional": null, "extra": 2}})", {}, set, set);
  ASSERT_TRUE(lenient.has_value());
  EXPECT_FALSE(lenient->blocks().at("k").entire_block_optional.has_value());
}

TEST(BanglaPrefix, ContinuesByOneLetterOrUpToFive) {
  const std::string bytes = word_set_of({"কর", "করা", "করি", "করে", "করতে", "করতেছিলাম",
                                         "করতেছিলামই", "করতেই", "করতেক\u09BC", "করতেো"});
  const WordSet dict = *WordSet::open(bytes);
  const struct {
    std::string_view prefix;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"খ", {}},
      // Two letters: one more letter only, never the prefix itself.
      {"কর", {"করা", "করি", "করে"}},
      // Four letters: up to five more; six more is too far, and a nukta is
      // outside the alphabet.
      {"করতে", {"করতেছিলাম", "করতেই", "করতেো"}},
  };
  for (const auto &c : cases)
    EXPECT_THAT(mirvuk::suggest_bangla_prefix(dict, c.prefix), UnorderedElementsAreArray(c.words))
        << c.prefix;
}

} // namespace

namespace {

std::vector<std::string> sorted(std::vector<std::string> words) {
  std::ranges::sort(words);
  return words;
}

// A search that goes on from the previous text must give what a search from the root gives:
// words typed key by key, backspaces, chunks that merge with the next letter ("k" to "kh",
// "ngk" + "k" to "ngkkh"), a first chunk that stops being complete, and jumps to other words.
TEST(ContinuedSearch, AgreesWithTheSearchFromTheRoot) {
  const PhoneticSuggester finder = mirvuk::build_phonetic_suggester();
  mirvuk::PhoneticSearch continued(finder);
  std::vector<std::string> texts;
  for (std::string_view word :
       {"onusondhaner", "kobita", "bangladesh", "ngkkha",          "chchhi", "tt``o",
        "achhe",        "khobor", "shikkhok",   "bishshobiddaloy", "kk o",   "Oi",
        "12",           "amader", "rahim",      "saptaho",         "padma",  "hartal",
        "rabindranath", "dormo",  "kota",       "buddi",           "sadin"})
    for (std::size_t n = 1; n <= word.size(); ++n)
      texts.emplace_back(word.substr(0, n));
  std::mt19937 random(7);
  constexpr std::string_view letters = "abcdeghijklmnoprstuwyzO`";
  std::string typed;
  for (int i = 0; i < 600; ++i) {
    if (typed.size() > 10 || random() % 5 == 0)
      typed.resize(typed.empty() ? 0 : random() % typed.size()); // back to an earlier prefix
    typed.push_back(letters[random() % letters.size()]);
    texts.push_back(typed);
  }
  mirvuk::PhoneticSearch continued_loose(finder, true);
  for (const std::string &text : texts) {
    const mirvuk::PhoneticWords found = continued.search(text);
    ASSERT_TRUE(std::ranges::is_sorted(found.words)) << text;
    ASSERT_TRUE(std::ranges::is_sorted(found.inherent_a)) << text;
    ASSERT_EQ(sorted(found.words), sorted(mirvuk::suggest_phonetic(finder, text))) << text;
    ASSERT_EQ(sorted(found.inherent_a),
              sorted(mirvuk::PhoneticSearch(finder).search(text).inherent_a))
        << text;
    const mirvuk::PhoneticWords loose = continued_loose.search(text);
    const mirvuk::PhoneticWords fresh = mirvuk::PhoneticSearch(finder, true).search(text);
    ASSERT_EQ(sorted(loose.words), sorted(found.words)) << text;
    ASSERT_EQ(sorted(loose.inherent_a), sorted(found.inherent_a)) << text;
    ASSERT_EQ(sorted(loose.loose), sorted(fresh.loose)) << text;
  }
}

} // namespace
