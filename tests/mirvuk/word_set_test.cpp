#include "mirvuk/word_frequency.h"
#include "mirvuk/word_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

using mirvuk::build_word_set;
using mirvuk::WordSet;

WordSet open_ok(const std::string &bytes) {
  auto set = WordSet::open(bytes);
  EXPECT_TRUE(set.has_value()) << set.error();
  return *set;
}

TEST(WordSet, HoldsExactlyItsKeys) {
  const std::vector<std::string> keys = {
      "a", "ab", "abc", "abd", "b", "xbc", "xbd", std::string("\xff\0", 2), "zzz"};
  const std::string bytes = build_word_set({keys.rbegin(), keys.rend()}); // any order
  const WordSet set = open_ok(bytes);
  EXPECT_EQ(set.key_count(), keys.size());
  for (const auto &key : keys)
    EXPECT_TRUE(set.contains(key)) << key;
  for (std::string_view absent : {"", "x", "xb", "abcd", "c", "zz", "\xff", "ba"})
    EXPECT_FALSE(set.contains(absent)) << absent;
  // Step by step: "ab" passes through "a", which is itself a key.
  const auto a = set.step(set.root(), 'a');
  ASSERT_TRUE(a);
  EXPECT_TRUE(set.is_final(*a));
  EXPECT_FALSE(set.step(*a, 'z'));
  EXPECT_FALSE(set.is_final(set.root()));
}

TEST(WordSet, EmptyKeyAndEmptySet) {
  const std::string bytes = build_word_set({"", "q"});
  const WordSet with_empty = open_ok(bytes);
  EXPECT_TRUE(with_empty.is_final(with_empty.root()));
  const std::string none = build_word_set({});
  const WordSet empty = open_ok(none);
  EXPECT_EQ(empty.key_count(), 0u);
  EXPECT_FALSE(empty.contains(""));
  EXPECT_FALSE(empty.step(empty.root(), 'a'));
}

// Enough random keys that node offsets need one, two and three bytes, and
// nodes with more than 31 transitions.
TEST(WordSet, MatchesASortedSetOnManyRandomKeys) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> len(1, 12), byte(0, 255), small(0x90, 0xBF);
  std::set<std::string> keys;
  while (keys.size() < 40000) {
    std::string k;
    const int n = len(rng);
    for (int i = 0; i < n; ++i)
      k.push_back(static_cast<char>(i == 0 ? byte(rng) : small(rng)));
    keys.insert(k);
  }
  const std::string bytes = build_word_set({keys.begin(), keys.end()});
  ASSERT_GT(bytes.size(), 1u << 16);
  const WordSet set = open_ok(bytes);
  EXPECT_EQ(set.key_count(), keys.size());
  for (const auto &key : keys) {
    ASSERT_TRUE(set.contains(key));
    // A proper prefix is found only when it is itself a key.
    const std::string head = key.substr(0, key.size() - 1);
    ASSERT_EQ(set.contains(head), keys.contains(head));
  }
}

TEST(WordSet, RefusesBrokenBytes) {
  const std::string good = build_word_set({"ka", "kb"});
  std::string bad_magic = good, bad_version = good, bad_type = good, bad_body = good;
  bad_magic[0] = 'X';
  bad_version[4] = 2;
  bad_type[5] = 1;
  bad_body[9] ^= 0x40;
  const struct {
    std::string bytes;
    std::string_view error;
  } cases[] = {
      {good.substr(0, 10), "word-set is too short"},
      {bad_magic, "word-set has no valid header"},
      {bad_version, "word-set has an unknown format version"},
      {bad_type, "word-set has an unknown type"},
      {bad_body, "word-set checksum does not match"},
  };
  for (const auto &c : cases) {
    const auto set = WordSet::open(c.bytes);
    ASSERT_FALSE(set.has_value()) << c.error;
    EXPECT_EQ(set.error(), c.error);
  }
}

// The checksum covers every byte before it, whole words and the tail alike.
TEST(WordSet, AnyChangedByteIsRefused) {
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i)
    keys.push_back("k" + std::to_string(i * 7));
  const std::string good = build_word_set(keys);
  ASSERT_TRUE(WordSet::open(good).has_value());
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    EXPECT_FALSE(WordSet::open(bytes).has_value()) << at;
  }
}

TEST(WordSet, KeyIsTheLowByteOfEachCodePoint) {
  EXPECT_EQ(mirvuk::word_set_key("কা"), "\x95\xBE");
  EXPECT_EQ(mirvuk::word_set_key("\u200C\u09DF"), "\x0C\xDF");
  EXPECT_EQ(mirvuk::word_set_key("k0`"), "k0`");
  EXPECT_EQ(mirvuk::word_set_key(""), "");
}

// Looking a text up by its characters is looking up its key: a stored word, a prefix of one, a
// text whose characters share low bytes with a stored word, and a broken byte.
TEST(WordSet, TextLookupAgreesWithTheKey) {
  const std::string bytes = mirvuk::build_word_set(
      {mirvuk::word_set_key("কাল"), mirvuk::word_set_key("কালো"), mirvuk::word_set_key("")});
  const WordSet set = *WordSet::open(bytes);
  for (std::string_view text : {"কাল", "কালো", "কা", "", "કાલ", "কালÿ", "x"})
    EXPECT_EQ(set.contains_text(text), set.contains(mirvuk::word_set_key(text))) << text;
  EXPECT_TRUE(set.contains_text("કાલ")); // the low bytes of কাল
  EXPECT_FALSE(set.contains_text("কা"));
}

} // namespace

namespace {

// A frequency word-set: each word in use as its key followed by its class byte (0 for a word
// not counted). A word that only begins or extends one in use, or continues with U+200C, is
// not in use itself.
// The labels held once answer as the look-up that reads them each time, for nodes that fit one
// register and nodes that do not.
TEST(WordSet, HeldLabelsAgreeWithTheLookUp) {
  std::vector<std::string> keys;
  for (int c = 0x80; c < 0x80 + 20; ++c) // the root: twenty labels
    keys.push_back(std::string(1, static_cast<char>(c)));
  for (char c : std::string_view("\x01\x7f\x90")) // below it: three
    keys.push_back(std::string("\x80") + c);
  const std::string bytes = build_word_set(keys);
  const WordSet set = open_ok(bytes);
  const auto below = set.step(set.root(), 0x80);
  ASSERT_TRUE(below.has_value());
  for (const WordSet::Node node : {set.root(), *below}) {
    const WordSet::Transitions t = set.transitions(node);
    const WordSet::Labels labels(set, t);
    for (int b = 0; b < 256; ++b)
      ASSERT_EQ(labels.find(static_cast<std::uint8_t>(b)),
                set.find_label(t, static_cast<std::uint8_t>(b)))
          << node << " " << b;
  }
}

TEST(WordFrequency, ClassesAndLookUp) {
  const struct {
    unsigned long count;
    std::uint8_t cls;
  } kClasses[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {1000, 10}, {1u << 20, 11}};
  for (const auto &c : kClasses)
    EXPECT_EQ(mirvuk::word_frequency_class(c.count), c.cls) << c.count;

  std::vector<std::string> keys;
  for (const auto &[word, count] : std::vector<std::pair<std::string, unsigned long>>{
           {"আমি", 40}, {"আমার", 0}, {"কর\u09cd\u200c", 1}, {"কর", 9}})
    keys.push_back(mirvuk::word_set_key(word) +
                   static_cast<char>(mirvuk::word_frequency_class(count)));
  const std::string bytes = build_word_set(keys);
  const WordSet set = open_ok(bytes);
  const struct {
    std::string_view word;
    std::optional<std::uint8_t> cls;
  } kWords[] = {{"আমি", 6},
                {"আমার", 0},
                {"কর", 4},
                {"কর\u09cd\u200c", 1},
                {"আম", std::nullopt},
                {"আমিও", std::nullopt},
                {"", std::nullopt},
                {"ক", std::nullopt}};
  for (const auto &w : kWords)
    EXPECT_EQ(mirvuk::word_frequency_in(set, w.word), w.cls) << w.word;
}

// A walk that goes on from the word before answers as a walk from the root: words that share a
// beginning, that part inside a character, that fail early or late, and ill-formed bytes.
TEST(WordFrequency, WalkFromTheWordBeforeAgreesWithTheLookUp) {
  std::vector<std::string> keys;
  for (const auto &[word, count] : std::vector<std::pair<std::string, unsigned long>>{
           {"আমি", 40}, {"আমার", 0}, {"আমরা", 3}, {"কর\u09cd\u200c", 1}, {"কর", 9}, {"কা", 2}})
    keys.push_back(mirvuk::word_set_key(word) +
                   static_cast<char>(mirvuk::word_frequency_class(count)));
  const std::string bytes = build_word_set(keys);
  const WordSet set = open_ok(bytes);
  mirvuk::WordFrequencyWalk walk(set);
  for (std::string_view word :
       {"আমি", "আমার", "আমরা", "আম", "আমি", "কর", "কর\u09cd\u200c", "কর\u09cd", "কা", "কি", "আমিও",
        "", "আমি", "\xE0\xA6", "\xE0\xA6\xAE", "আমার", "\xE0আমি", "আমি"})
    ASSERT_EQ(walk(word), mirvuk::word_frequency_in(set, word)) << word;
}

} // namespace
