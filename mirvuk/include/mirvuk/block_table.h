#pragma once
// The chunk blocks in a compact serialised form, read in place: the build turns
// blocks.json into it once, so starting a word finder parses and sorts nothing.
//
// Each block's spellings are stored sorted by their word-set key, each with the
// length of the key prefix it shares with the spelling before it in its block,
// so a search can resume its walk from the shared prefix.
//
// Serialised form (all integers little-endian):
//   header     "MVBK", version 2, three zero bytes,
//              block count (u32), spelling count (u32), pool size (u32)
//   blocks     per block, names in ascending byte order: name offset (u32),
//              name length (u16), optional flag (u16: 0 absent, 1 false, 2 true),
//              first spelling (u32), spelling count (u32)
//   spellings  per spelling: text offset (u32), text length (u16), key length
//              (u16, the key follows the text in the pool), shared key prefix
//              (u16), position in the block's file order (u16)
//   pool       the names' bytes, together, then the texts' and keys'
//   key tries  per block its first node (u32); node count (u32); per node: first
//              spelling ending there (u32), their count (u32), first child (u32),
//              child count (u16), the key byte leading there (u8), zero (u8)
//   labels     per node the key byte leading there again (u8), then sixteen zeros: a
//              node's children's labels lie side by side, read sixteen at once
//
// The key tries are the spellings' keys of each block as a trie: a node's children
// are contiguous, after it, and ordered by label; the spellings whose key ends at a
// node are one contiguous run of the block. Built with the table, so that no search
// pays for them.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvuk/little_endian.h"

namespace mirvuk {

// One block as written in the JSON form.
struct BlockSource {
  std::string name;
  std::vector<std::string> transliterate; // in file order
  std::optional<bool> entire_block_optional;
};

// Reads the JSON form: an object of block records, each with a "transliterate"
// array of texts and an optional boolean (or null) "entireBlockOptional"; other
// members are ignored. A repeated name keeps its last record. Errors name the
// fault ("blocks are not a JSON object", "block k is not an object", ...).
std::expected<std::vector<BlockSource>, std::string> parse_blocks_json(std::string_view json);

// Serialises `blocks` (any order; a repeated name keeps the later block). Fails
// naming the block when a spelling is longer than 65,535 bytes or a block holds
// more than 65,535 spellings, or when the whole is larger than 4 GiB.
std::expected<std::string, std::string> build_block_table(std::vector<BlockSource> blocks);

class BlockTable {
public:
  struct Entry {
    std::string_view name;
    std::uint32_t first = 0; // index of its first spelling
    std::uint32_t count = 0;
    std::optional<bool> entire_block_optional;
    std::uint32_t index = 0; // its place among the blocks, for `entry`
  };
  struct Spelling {
    std::string_view text;
    std::string_view key;     // word_set_key(text)
    std::uint32_t shared = 0; // key bytes shared with the spelling before, 0 for the first
    std::uint32_t order = 0;  // place in the block's file order
  };

  // Checks the header, the sizes and every offset, order and shared prefix once,
  // so access needs no further checks. The bytes must outlive the table and are
  // not copied. Error texts name what is wrong.
  static std::expected<BlockTable, std::string> open(std::string_view bytes);

  std::uint32_t block_count() const { return block_count_; }
  std::uint32_t spelling_count() const { return spelling_count_; }
  std::size_t byte_size() const { return bytes_.size(); }

  // `index` below block_count() and spelling_count().
  Entry entry(std::uint32_t index) const;
  // Inline: searches read every spelling of a block for every state they extend.
  Spelling spelling(std::uint32_t index) const {
    const char *s = spelling_record(index);
    const char *text = bytes_.data() + pool_at_ + detail::read_u32(s);
    const std::uint16_t text_len = detail::read_u16(s + 4);
    return {{text, text_len},
            {text + text_len, detail::read_u16(s + 6)},
            detail::read_u16(s + 8),
            detail::read_u16(s + 10)};
  }
  // The spelling's `shared` alone.
  std::uint32_t shared_prefix(std::uint32_t index) const {
    return detail::read_u16(spelling_record(index) + 8);
  }
  // A node of a block's key trie, its index below node_count().
  struct KeyNode {
    std::uint32_t first_end = 0; // spellings [first_end, first_end + end_count) end here
    std::uint32_t end_count = 0;
    std::uint32_t first_child = 0; // children [first_child, first_child + child_count)
    std::uint32_t child_count = 0;
    unsigned char label = 0; // the key byte that leads here
  };
  std::uint32_t node_count() const { return node_count_; }
  // The root of block `index`'s key trie.
  std::uint32_t key_root(std::uint32_t index) const {
    return detail::read_u32(bytes_.data() + roots_at_ + std::size_t{index} * 4);
  }
  KeyNode key_node(std::uint32_t index) const {
    const char *n = bytes_.data() + nodes_at_ + std::size_t{index} * kNodeSize;
    return {detail::read_u32(n), detail::read_u32(n + 4), detail::read_u32(n + 8),
            detail::read_u16(n + 12), static_cast<unsigned char>(n[14])};
  }
  std::uint32_t key_label(std::uint32_t index) const { return key_labels()[index]; }
  // Every node's label by its index, followed by `kLabelPadding` zero bytes, so that sixteen
  // labels from any node's on may be read at once.
  const unsigned char *key_labels() const {
    return reinterpret_cast<const unsigned char *>(bytes_.data() + labels_at_);
  }
  static constexpr std::size_t kLabelPadding = 16;

  // The block named `name`, by binary search.
  std::optional<Entry> find(std::string_view name) const;

  // Every block in the JSON form, spellings in file order.
  std::vector<BlockSource> to_sources() const;

private:
  static constexpr std::size_t kSpellingSize = 12;
  static constexpr std::size_t kNodeSize = 16;
  // The first eight bytes of a name, big-endian and padded with zeros: names without a zero
  // byte compare as their numbers do.
  static std::uint64_t packed_name(std::string_view name);
  const char *spelling_record(std::uint32_t index) const {
    return bytes_.data() + spellings_at_ + std::size_t{index} * kSpellingSize;
  }

  std::string_view bytes_;
  std::uint32_t block_count_ = 0;
  std::uint32_t spelling_count_ = 0;
  std::size_t blocks_at_ = 0;
  std::size_t spellings_at_ = 0;
  std::size_t pool_at_ = 0;
  std::uint32_t node_count_ = 0;
  std::size_t roots_at_ = 0;
  std::size_t nodes_at_ = 0;
  std::size_t labels_at_ = 0;
  // Every name packed, in order, when all are of one to eight bytes without a zero: `find`
  // then halves over these.
  std::vector<std::uint64_t> packed_names_;
};

} // namespace mirvuk
