#include "data/emoji_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const nuvak::EngineTables &tables() {
  static const nuvak::EngineTables t = [] {
    nuvak::EngineTables built;
    nuvak::build_emoji_tables(built);
    nuvak::build_emoji_by_bangla_word(built);
    return built;
  }();
  return t;
}

std::size_t chars(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xC0) != 0x80;
  return n;
}

TEST(EmojiTables, EmoticonsAreExactKeys) {
  const auto &map = tables().emoji_by_emoticon;
  EXPECT_EQ(nuvak::builtin_emoticons().size(), 321u);
  EXPECT_EQ(map.size(), 321u);
  const struct {
    std::string_view typed;
    const char *emoji; // nullptr: no entry
  } cases[] = {
      {":)", "😃"},     {"<3", "❤️"}, {"</3", "💔"},     {"<\\3", "💔"},    {":-", "😶"},
      {"xD", "😆"},     {"Xp", "😝"},      {"Xd", "😝"},      {":\"D", "😊"},    {"O:-]", "😇"},
      {":'-(", "😢"},   {";-D", "😉"},     {":) ", nullptr}, {" :)", nullptr}, {":)x", nullptr},
      {"XD", nullptr}, {"xp", nullptr},  {"xd", nullptr},  {"", nullptr},
  };
  for (const auto &c : cases) {
    const auto emoji = map.find(c.typed);
    if (c.emoji == nullptr) {
      EXPECT_FALSE(emoji) << c.typed;
    } else {
      ASSERT_TRUE(emoji) << c.typed;
      EXPECT_EQ(*emoji, c.emoji) << c.typed;
    }
  }
  for (const auto &row : nuvak::builtin_emoticons()) {
    EXPECT_GE(row.emoticon.size(), 2u);
    EXPECT_LE(row.emoticon.size(), 5u);
  }
}

TEST(EmojiTables, QuotedWordRowsInOrder) {
  const auto &english = tables().emoji_by_english_name;
  const auto &bangla = tables().emoji_by_bangla_word;
  const std::string zwj = "\u200D";
  const struct {
    const nuvak::TextListTable &table;
    std::string key;
    std::vector<std::string> emoji;
  } rows[] = {
      {english, "smile", {"😀", "😄"}},
      {english, "love", {"🥰", "😍", "💘", "❤️", "🫶"}},
      {english, "ok", {"👍", "🆗"}},
      {english, "bangladesh", {"🇧🇩"}},
      {english, "+1", {"👍"}},
      {english, "zzz", {"😴", "💤"}},
      {english, "t-rex", {"🦖"}},
      {english, "life preserver", {"🛟"}},
      {english,
       "workout",
       {"💦", "💪", "🏃", "🏃" + zwj + "♂️", "🏃" + zwj + "♀️", "🏋️",
        "🏋️" + zwj + "♂️", "🏋️" + zwj + "♀️"}},
      {bangla, "হাসি", {"☺️", "😀", "😁", "😃", "😄", "🙂"}},
      {bangla, "বাংলাদেশ", {"🇧🇩"}},
      {bangla, "আগুন", {"🔥"}},
      {bangla, "ঠিক", {"☑️", "✅", "✔️", "🆗", "👌", "👍", "🙆", "🙆" + zwj + "♀️"}},
      {bangla, "৫", {"5️⃣"}},
      {bangla, "০", {"0️⃣"}},
      {bangla, "#", {"#️⃣"}},
  };
  for (const auto &row : rows) {
    const auto emoji = row.table.find(row.key);
    ASSERT_TRUE(emoji) << row.key;
    EXPECT_THAT(std::vector<std::string>(emoji->begin(), emoji->end()),
                ElementsAreArray(row.emoji))
        << row.key;
  }
  EXPECT_FALSE(english.contains("Smile"));
  EXPECT_FALSE(english.contains("smile "));
}

TEST(EmojiTables, WordTablesHaveTheirForm) {
  for (const auto &[name, emoji] : tables().emoji_by_english_name.rows()) {
    EXPECT_GE(name.size(), 1u);
    EXPECT_LE(name.size(), 15u);
    EXPECT_GE(emoji.size(), 1u) << name;
    EXPECT_LE(emoji.size(), 8u) << name;
    for (const auto &e : emoji)
      EXPECT_LE(e.size(), 28u) << name;
  }
  const auto &bangla = tables().emoji_by_bangla_word;
  std::size_t precomposed = 0;
  for (const auto &[word, emoji] : bangla.rows()) {
    EXPECT_LE(chars(word), 15u) << word;
    // Spelt as the engine writes words: never a letter followed by the nukta.
    EXPECT_EQ(word.find("\u09BC"), std::string::npos) << word;
    EXPECT_GE(emoji.size(), 1u) << word;
    EXPECT_LE(emoji.size(), 8u) << word;
    EXPECT_TRUE(std::is_sorted(emoji.begin(), emoji.end())) << word;
    // A key with the single letter য় is never found by the letter and the nukta.
    if (const auto at = word.find("\u09DF"); at != std::string::npos) {
      ++precomposed;
      std::string decomposed(word);
      decomposed.replace(at, 3, "\u09AF\u09BC");
      EXPECT_FALSE(bangla.contains(decomposed)) << word;
    }
  }
  EXPECT_GT(precomposed, 0u);
}

// An emoji stays only under a key that names it: words that merely relate to it are no keys
// (the whole rule is checked against the annotations by EngineData.EmojiKeys).
TEST(EmojiTables, KeysNameTheirEmoji) {
  const auto &bangla = tables().emoji_by_bangla_word;
  const struct {
    std::string_view key, emoji;
  } kLoose[] = {{"ভালো", "🦸"}, {"কাজ", "🏢"},    {"তুমি", "🫵"},  {"গান", "🎛️"},
                {"গান", "🥁"},  {"লোক", "🥷"}, {"কঠিন", "🪨"}, {"কাপড়", "🥻"}};
  for (const auto &row : kLoose) {
    const auto emoji = bangla.find(row.key);
    EXPECT_TRUE(!emoji || std::ranges::find(*emoji, row.emoji) == emoji->end())
        << row.key << " " << row.emoji;
  }
  const struct {
    std::string_view key, emoji;
  } kNamed[] = {{"শাড়ি", "🥻"}, {"আগুন", "🔥"}, {"অফিস", "🏢"}, {"পাথর", "🪨"}};
  for (const auto &row : kNamed) {
    const auto emoji = bangla.find(row.key);
    ASSERT_TRUE(emoji) << row.key;
    EXPECT_NE(std::ranges::find(*emoji, row.emoji), emoji->end()) << row.key;
  }
}

TEST(EmojiTables, ParsingRefusesBrokenRows) {
  const auto ok = nuvak::parse_emoji_rows("a\t1 2\nb\t3\n");
  ASSERT_TRUE(ok.has_value());
  EXPECT_THAT(ok->at("a"), ElementsAre("1", "2"));
  EXPECT_THAT(ok->at("b"), ElementsAre("3"));
  const struct {
    std::string_view text, error;
  } cases[] = {
      {"a 1\n", "line 1 is not a key and emoji"},
      {"a\t1\n\t2\n", "line 2 is not a key and emoji"},
      {"a\t\n", "line 1 is not a key and emoji"},
      {"a\t1  2\n", "line 1 has an empty emoji"},
  };
  for (const auto &c : cases) {
    const auto parsed = nuvak::parse_emoji_rows(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error(), c.error);
  }
}

} // namespace
