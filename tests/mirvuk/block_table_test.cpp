#include "mirvuk/block_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "mirvuk/word_set.h"

namespace {

using mirvuk::BlockSource;
using mirvuk::BlockTable;

std::string build(std::vector<BlockSource> blocks) {
  auto bytes = mirvuk::build_block_table(std::move(blocks));
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or("");
}

// Shared spellings across blocks, a repeated name, all three optional states and
// spellings whose file order differs from their key order.
std::vector<BlockSource> sample() {
  return {
      {"t", {"ত", "ট", "ৎ", "ত্"}, std::nullopt},
      {"o", {"ও", "অ", "ো"}, true},
      {"k", {"খ"}, std::nullopt},
      {"O", {"অ", "ও"}, false},
      {"k", {"ক", "ক্ক", "ক্"}, std::nullopt},
      {"e", {}, std::nullopt},
  };
}

void put_u32(std::string &bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(BlockTable, KeepsBlocksByNameWithSpellingsInFileOrder) {
  const std::string bytes = build(sample());
  const auto table = BlockTable::open(bytes);
  ASSERT_TRUE(table.has_value()) << table.error();
  EXPECT_EQ(table->block_count(), 5u);
  EXPECT_EQ(table->spelling_count(), 12u);

  const std::vector<BlockSource> back = table->to_sources();
  std::vector<std::string> names;
  for (const auto &b : back)
    names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"O", "e", "k", "o", "t"}));
  EXPECT_EQ(back[2].transliterate, (std::vector<std::string>{"ক", "ক্ক", "ক্"})); // the later "k"
  EXPECT_EQ(back[4].transliterate, (std::vector<std::string>{"ত", "ট", "ৎ", "ত্"}));
  EXPECT_TRUE(back[1].transliterate.empty());
  EXPECT_EQ(back[0].entire_block_optional, false);
  EXPECT_EQ(back[3].entire_block_optional, true);
  EXPECT_FALSE(back[4].entire_block_optional.has_value());

  for (std::string_view name : {"O", "e", "k", "o", "t"})
    EXPECT_EQ(table->find(name)->name, name);
  for (std::string_view name : {"", "a", "kk", "z", "T"})
    EXPECT_FALSE(table->find(name).has_value()) << name;
}

// Names of up to eight bytes are found by their packed form, longer ones by comparing them:
// both ways find every name and nothing else, the empty name (the suffixes' block) included.
TEST(BlockTable, FindsNamesOfEveryLength) {
  const std::vector<std::vector<std::string>> kNameSets = {
      {"", "a", "ab", "abcdefgh", "b"},
      {"", "abcdefgh", "abcdefghi", "abcdefghj", "b"},
  };
  for (const auto &names : kNameSets) {
    std::vector<BlockSource> blocks;
    for (const std::string &name : names)
      blocks.push_back({name, {"ক"}, std::nullopt});
    const std::string bytes = build(blocks);
    const auto table = BlockTable::open(bytes);
    ASSERT_TRUE(table.has_value()) << table.error();
    for (std::size_t i = 0; i < names.size(); ++i) {
      const auto found = table->find(names[i]);
      ASSERT_TRUE(found.has_value()) << names[i];
      EXPECT_EQ(found->name, names[i]);
      EXPECT_EQ(found->index, i);
    }
    const std::string_view kAbsent[] = {
        "A", "aa", "abcdefg", "abcdefghij", "abcdefgi", "c", std::string_view("a\0", 2), "\xFF"};
    for (std::string_view absent : kAbsent)
      EXPECT_FALSE(table->find(absent).has_value()) << absent;
  }
}

TEST(BlockTable, SpellingsAreSortedByKeyWithTheirSharedPrefix) {
  const std::string bytes = build(sample());
  const auto table = BlockTable::open(bytes);
  ASSERT_TRUE(table.has_value());
  for (std::uint32_t b = 0; b < table->block_count(); ++b) {
    const BlockTable::Entry e = table->entry(b);
    for (std::uint32_t i = 0; i < e.count; ++i) {
      const auto s = table->spelling(e.first + i);
      EXPECT_EQ(s.key, mirvuk::word_set_key(s.text));
      if (i == 0) {
        EXPECT_EQ(s.shared, 0u);
        continue;
      }
      const auto before = table->spelling(e.first + i - 1);
      EXPECT_LE(before.key, s.key);
      std::size_t lcp = 0;
      while (lcp < s.key.size() && lcp < before.key.size() && s.key[lcp] == before.key[lcp])
        ++lcp;
      EXPECT_EQ(s.shared, lcp) << s.text;
    }
  }
}

// Each block's key trie leads to every spelling of the block once, by its key, children
// in ascending label order.
TEST(BlockTable, KeyTrieSpellsEachKeyOnce) {
  const std::string bytes = build(sample());
  const auto table = BlockTable::open(bytes);
  ASSERT_TRUE(table.has_value());
  for (std::uint32_t b = 0; b < table->block_count(); ++b) {
    const BlockTable::Entry e = table->entry(b);
    std::vector<int> reached(e.count, 0);
    std::string path;
    auto walk = [&](auto &self, std::uint32_t at) -> void {
      const BlockTable::KeyNode node = table->key_node(at);
      for (std::uint32_t i = node.first_end; i < node.first_end + node.end_count; ++i) {
        EXPECT_EQ(table->spelling(i).key, path);
        ++reached[i - e.first];
      }
      for (std::uint32_t c = node.first_child; c < node.first_child + node.child_count; ++c) {
        if (c > node.first_child)
          EXPECT_LT(table->key_label(c - 1), table->key_label(c));
        path.push_back(static_cast<char>(table->key_label(c)));
        self(self, c);
        path.pop_back();
      }
    };
    walk(walk, table->key_root(b));
    EXPECT_EQ(reached, std::vector<int>(e.count, 1)) << e.name;
  }
}

TEST(BlockTable, RefusesDamagedBytes) {
  const std::string good = build(sample());
  // Offsets in the serialised form: header 20, entries 16 each, spellings 12 each; the key
  // nodes, 16 bytes each, then their labels, one byte each, and 16 zeros end it.
  const std::size_t spellings_at = 20 + 5 * 16;
  const std::size_t nodes = BlockTable::open(good)->node_count();
  const std::size_t labels_at = good.size() - nodes - BlockTable::kLabelPadding;
  const std::size_t nodes_at = labels_at - 16 * nodes;
  auto with = [&](auto change) {
    std::string bytes = good;
    change(bytes);
    return bytes;
  };
  const struct {
    std::string bytes;
    std::string_view error;
  } cases[] = {
      {"MVBK", "block table is too short"},
      {with([](std::string &b) { b[0] = 'X'; }), "block table has no valid header"},
      {with([](std::string &b) { b[4] = 9; }), "block table has an unknown format version"},
      {with([](std::string &b) { b.pop_back(); }), "block table size does not match its counts"},
      {with([](std::string &b) { put_u32(b, 8, 1u << 30); }),
       "block table size does not match its counts"},
      {with([&](std::string &b) { put_u32(b, spellings_at, 1u << 30); }),
       "block table spelling 0 is out of range"},
      // the second spelling of "O" claims more shared key than it has
      {with([&](std::string &b) { b[spellings_at + 12 + 8] = 3; }),
       "block table spelling 1 shares more than its key"},
      // "O" and "e" swapped by name
      {with([](std::string &b) {
         std::string first = b.substr(20, 16), second = b.substr(36, 16);
         b.replace(20, 16, second);
         b.replace(36, 16, first);
       }),
       "block table entry 0 is out of range"},
      // the root of "O" names itself its first child
      {with([&](std::string &b) { put_u32(b, nodes_at + 8, 0); }),
       "block table key trie 0 is out of range"},
      // a node of "O" claims a spelling of "e"
      {with([&](std::string &b) { put_u32(b, nodes_at + 4, 3); }),
       "block table key trie 0 is out of range"},
      // the labels read side by side say another than the node's own
      {with([&](std::string &b) { b[labels_at + 1] ^= 1; }),
       "block table key label 1 is not its node's"},
  };
  for (const auto &c : cases) {
    const auto table = BlockTable::open(c.bytes);
    ASSERT_FALSE(table.has_value()) << c.error;
    EXPECT_EQ(table.error(), c.error);
  }
}

// Whatever a damaged byte makes of the table, opening either refuses it or
// gives a table whose every entry and spelling reads inside the bytes.
TEST(BlockTable, AnySingleDamagedByteIsRefusedOrReadsInside) {
  const std::string good = build(sample());
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ flip);
      const auto table = BlockTable::open(bytes);
      if (!table)
        continue;
      for (const auto &block : table->to_sources())
        for (const auto &text : block.transliterate)
          EXPECT_LE(text.size(), bytes.size());
    }
  }
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(BlockTable::open(std::string_view(good).substr(0, size)).has_value()) << size;
}

TEST(BlockTable, RefusesSpellingsTooLongForTheForm) {
  const auto built = mirvuk::build_block_table({{"k", {std::string(70000, 'a')}, std::nullopt}});
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error(), "block k has a spelling that is too long");
  EXPECT_TRUE(BlockTable::open(build({})).has_value());
}

} // namespace
