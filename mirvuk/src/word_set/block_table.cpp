#include "mirvuk/block_table.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "little_endian_p.h"
#include "mirvuk/word_set.h"

namespace mirvuk {
namespace {

constexpr std::string_view kMagic = "MVBK";
constexpr std::uint8_t kVersion = 3;
constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kSpellingSize = 12;
constexpr std::size_t kNodeSize = 16;
constexpr std::uint32_t kMax16 = std::numeric_limits<std::uint16_t>::max();

using detail::put_u16;
using detail::put_u32;
using detail::read_u16;
using detail::read_u32;

std::size_t common_prefix(std::string_view a, std::string_view b) {
  const auto [ia, ib] = std::ranges::mismatch(a, b);
  return static_cast<std::size_t>(ia - a.begin());
}

// Node `at` stands for keys [lo, hi) of one block (sorted, spelling `base` first),
// which share their first `depth` bytes; fills it in and appends its subtrie.
void fill_trie(std::vector<BlockTable::KeyNode> &nodes, const std::vector<std::string_view> &keys,
               std::uint32_t base, std::uint32_t at, std::uint32_t lo, std::uint32_t hi,
               std::size_t depth) {
  std::uint32_t i = lo;
  // A key that ends here sorts before the keys it begins.
  while (i < hi && keys[i].size() == depth)
    ++i;
  nodes[at].first_end = base + lo;
  nodes[at].end_count = i - lo;
  const auto first_child = static_cast<std::uint32_t>(nodes.size());
  nodes[at].first_child = first_child;
  std::vector<std::uint32_t> starts;
  while (i < hi) {
    starts.push_back(i);
    nodes.emplace_back();
    nodes.back().label = static_cast<unsigned char>(keys[i][depth]);
    ++i;
    while (i < hi && common_prefix(keys[i - 1], keys[i]) > depth)
      ++i;
  }
  nodes[at].child_count = static_cast<std::uint32_t>(starts.size());
  starts.push_back(hi);
  for (std::size_t c = 0; c + 1 < starts.size(); ++c)
    fill_trie(nodes, keys, base, first_child + static_cast<std::uint32_t>(c), starts[c],
              starts[c + 1], depth + 1);
}

} // namespace

std::expected<std::vector<BlockSource>, std::string> parse_blocks_json(std::string_view json_text) {
  const auto json = nlohmann::json::parse(json_text, nullptr, false);
  if (json.is_discarded() || !json.is_object())
    return std::unexpected("blocks are not a JSON object");
  std::vector<BlockSource> blocks;
  blocks.reserve(json.size());
  for (const auto &[name, value] : json.items()) {
    if (!value.is_object())
      return std::unexpected("block " + name + " is not an object");
    const auto spellings = value.find("transliterate");
    if (spellings == value.end() || !spellings->is_array())
      return std::unexpected("block " + name + " has no transliterate array");
    BlockSource block{name, {}, std::nullopt};
    block.transliterate.reserve(spellings->size());
    for (const auto &spelling : *spellings) {
      if (!spelling.is_string())
        return std::unexpected("block " + name + " has a non-text spelling");
      block.transliterate.push_back(spelling.get<std::string>());
    }
    const auto optional = value.find("entireBlockOptional");
    if (optional != value.end() && !optional->is_null()) {
      if (!optional->is_boolean())
        return std::unexpected("block " + name + " has a non-boolean entireBlockOptional");
      block.entire_block_optional = optional->get<bool>();
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::expected<std::string, std::string> build_block_table(std::vector<BlockSource> blocks) {
  // Names ascending; of a repeated name the later block stays.
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const auto &a, const auto &b) { return a.name < b.name; });
  std::vector<BlockSource> unique;
  unique.reserve(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (i + 1 == blocks.size() || blocks[i + 1].name != blocks[i].name)
      unique.push_back(std::move(blocks[i]));

  std::string pool;
  std::unordered_map<std::string, std::uint32_t> placed; // text -> offset of text and key
  std::string entries, spellings, roots;
  std::vector<BlockTable::KeyNode> nodes;
  std::uint32_t spelling_count = 0;
  // The names first, together: finding a chunk's block halves over them, and spread among the
  // spellings each halving step would read a line of its own.
  std::vector<std::uint32_t> name_at;
  name_at.reserve(unique.size());
  for (const BlockSource &block : unique) {
    name_at.push_back(static_cast<std::uint32_t>(pool.size()));
    pool += block.name;
  }
  for (std::size_t b = 0; b < unique.size(); ++b) {
    const BlockSource &block = unique[b];
    const std::size_t n = block.transliterate.size();
    if (n > kMax16 || block.name.size() > kMax16)
      return std::unexpected("block " + block.name + " is too large");
    struct Item {
      std::uint32_t order;
      std::string key;
    };
    std::vector<Item> items;
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (block.transliterate[i].size() > kMax16)
        return std::unexpected("block " + block.name + " has a spelling that is too long");
      items.push_back({static_cast<std::uint32_t>(i), word_set_key(block.transliterate[i])});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.key < b.key; });

    put_u32(entries, name_at[b]);
    put_u16(entries, static_cast<std::uint32_t>(block.name.size()));
    put_u16(entries, block.entire_block_optional ? (*block.entire_block_optional ? 2 : 1) : 0);
    put_u32(entries, spelling_count);
    put_u32(entries, static_cast<std::uint32_t>(n));

    for (std::size_t i = 0; i < n; ++i) {
      const std::string &text = block.transliterate[items[i].order];
      auto [at, fresh] = placed.try_emplace(text, static_cast<std::uint32_t>(pool.size()));
      if (fresh) {
        pool += text;
        pool += items[i].key;
      }
      put_u32(spellings, at->second);
      put_u16(spellings, static_cast<std::uint32_t>(text.size()));
      put_u16(spellings, static_cast<std::uint32_t>(items[i].key.size()));
      put_u16(spellings, static_cast<std::uint32_t>(
                             i == 0 ? 0 : common_prefix(items[i - 1].key, items[i].key)));
      put_u16(spellings, items[i].order);
    }
    std::vector<std::string_view> keys;
    keys.reserve(n);
    for (const Item &item : items)
      keys.push_back(item.key);
    put_u32(roots, static_cast<std::uint32_t>(nodes.size()));
    nodes.emplace_back();
    fill_trie(nodes, keys, spelling_count, static_cast<std::uint32_t>(nodes.size() - 1), 0,
              static_cast<std::uint32_t>(n), 0);
    spelling_count += static_cast<std::uint32_t>(n);
    if (pool.size() > std::numeric_limits<std::uint32_t>::max())
      return std::unexpected("blocks are too large");
  }

  std::string out(kMagic);
  out += static_cast<char>(kVersion);
  out.append(3, '\0');
  put_u32(out, static_cast<std::uint32_t>(unique.size()));
  put_u32(out, spelling_count);
  put_u32(out, static_cast<std::uint32_t>(pool.size()));
  out += entries;
  out += spellings;
  out += pool;
  out += roots;
  put_u32(out, static_cast<std::uint32_t>(nodes.size()));
  for (const BlockTable::KeyNode &node : nodes) {
    put_u32(out, node.first_end);
    put_u32(out, node.end_count);
    put_u32(out, node.first_child);
    put_u16(out, node.child_count);
    out += static_cast<char>(node.label);
    out += '\0';
  }
  for (const BlockTable::KeyNode &node : nodes)
    out += static_cast<char>(node.label);
  out.append(BlockTable::kLabelPadding, '\0');
  return out;
}

std::expected<BlockTable, std::string> BlockTable::open(std::string_view bytes) {
  if (bytes.size() < kHeaderSize)
    return std::unexpected("block table is too short");
  if (bytes.substr(0, 4) != kMagic)
    return std::unexpected("block table has no valid header");
  if (static_cast<std::uint8_t>(bytes[4]) != kVersion)
    return std::unexpected("block table has an unknown format version");
  if (bytes.substr(5, 3) != std::string_view("\0\0\0", 3))
    return std::unexpected("block table has no valid header");
  BlockTable t;
  t.bytes_ = bytes;
  t.block_count_ = read_u32(bytes.data() + 8);
  t.spelling_count_ = read_u32(bytes.data() + 12);
  const std::uint64_t pool_size = read_u32(bytes.data() + 16);
  t.blocks_at_ = kHeaderSize;
  t.spellings_at_ = t.blocks_at_ + std::uint64_t{t.block_count_} * kEntrySize;
  t.pool_at_ = t.spellings_at_ + std::uint64_t{t.spelling_count_} * kSpellingSize;
  const std::uint64_t roots_at = std::uint64_t{t.pool_at_} + pool_size;
  const std::uint64_t count_at = roots_at + std::uint64_t{t.block_count_} * 4;
  if (count_at + 4 > bytes.size())
    return std::unexpected("block table size does not match its counts");
  t.node_count_ = read_u32(bytes.data() + count_at);
  t.roots_at_ = roots_at;
  t.nodes_at_ = count_at + 4;
  t.labels_at_ = t.nodes_at_ + std::uint64_t{t.node_count_} * kNodeSize;
  if (t.labels_at_ + std::uint64_t{t.node_count_} + kLabelPadding != bytes.size())
    return std::unexpected("block table size does not match its counts");
  for (std::uint32_t n = 0; n < t.node_count_; ++n)
    if (t.key_labels()[n] != t.key_node(n).label)
      return std::unexpected("block table key label " + std::to_string(n) + " is not its node's");

  // Every block covers its own run of spellings, names ascending; every text,
  // key and shared prefix lies in the pool and is what it claims.
  std::uint64_t next_first = 0;
  std::string_view previous_name;
  for (std::uint32_t b = 0; b < t.block_count_; ++b) {
    const char *p = bytes.data() + t.blocks_at_ + std::size_t{b} * kEntrySize;
    const std::uint64_t name_at = read_u32(p), name_len = read_u16(p + 4);
    const std::uint16_t flag = read_u16(p + 6);
    const std::uint64_t first = read_u32(p + 8), count = read_u32(p + 12);
    if (name_at + name_len > pool_size || flag > 2 || first != next_first ||
        first + count > t.spelling_count_)
      return std::unexpected("block table entry " + std::to_string(b) + " is out of range");
    const std::string_view name = bytes.substr(t.pool_at_ + name_at, name_len);
    if (b > 0 && !(previous_name < name))
      return std::unexpected("block table names are not in order");
    previous_name = name;
    next_first = first + count;
    std::vector<bool> seen(count, false);
    std::string_view previous_key;
    for (std::uint64_t i = first; i < first + count; ++i) {
      const char *s = bytes.data() + t.spellings_at_ + i * kSpellingSize;
      const std::uint64_t text_at = read_u32(s), text_len = read_u16(s + 4),
                          key_len = read_u16(s + 6), shared = read_u16(s + 8),
                          order = read_u16(s + 10);
      if (text_at + text_len + key_len > pool_size || order >= count || seen[order])
        return std::unexpected("block table spelling " + std::to_string(i) + " is out of range");
      seen[order] = true;
      const std::string_view key = bytes.substr(t.pool_at_ + text_at + text_len, key_len);
      if (shared > (i == first ? 0 : common_prefix(previous_key, key)))
        return std::unexpected("block table spelling " + std::to_string(i) +
                               " shares more than its key");
      previous_key = key;
    }
  }
  if (next_first != t.spelling_count_)
    return std::unexpected("block table has spellings outside its blocks");

  // Each block's trie is its own run of nodes, a child always after its parent (so a walk
  // ends), every range inside the block.
  std::uint32_t next_root = 0;
  for (std::uint32_t b = 0; b < t.block_count_; ++b) {
    const Entry e = t.entry(b);
    const std::uint32_t root = t.key_root(b);
    const std::uint32_t end = b + 1 < t.block_count_ ? t.key_root(b + 1) : t.node_count_;
    if (root != next_root || end <= root || end > t.node_count_)
      return std::unexpected("block table key trie " + std::to_string(b) + " is out of range");
    for (std::uint32_t n = root; n < end; ++n) {
      const KeyNode node = t.key_node(n);
      if (node.first_end < e.first ||
          std::uint64_t{node.first_end} + node.end_count > std::uint64_t{e.first} + e.count ||
          (node.child_count > 0 &&
           (node.first_child <= n || std::uint64_t{node.first_child} + node.child_count > end)))
        return std::unexpected("block table key trie " + std::to_string(b) + " is out of range");
    }
    next_root = end;
  }
  if (next_root != t.node_count_)
    return std::unexpected("block table has key nodes outside its blocks");

  t.packed_names_.reserve(t.block_count_);
  for (std::uint32_t b = 0; b < t.block_count_; ++b) {
    const std::string_view name = t.entry(b).name;
    if (name.size() > 8 || name.find('\0') != std::string_view::npos) {
      t.packed_names_.clear();
      break;
    }
    t.packed_names_.push_back(packed_name(name));
  }
  return t;
}

BlockTable::Entry BlockTable::entry(std::uint32_t index) const {
  const char *p = bytes_.data() + blocks_at_ + std::size_t{index} * kEntrySize;
  const std::uint16_t flag = read_u16(p + 6);
  return {bytes_.substr(pool_at_ + read_u32(p), read_u16(p + 4)), read_u32(p + 8), read_u32(p + 12),
          flag == 0 ? std::nullopt : std::optional<bool>(flag == 2), index};
}

std::uint64_t BlockTable::packed_name(std::string_view name) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < 8; ++i)
    packed = (packed << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  return packed;
}

std::optional<BlockTable::Entry> BlockTable::find(std::string_view name) const {
  if (!packed_names_.empty()) {
    if (name.size() > 8 || name.find('\0') != std::string_view::npos)
      return std::nullopt;
    // A halving of fixed length over numbers, which compiles without a branch on the names.
    const std::uint64_t want = packed_name(name);
    const std::uint64_t *at = packed_names_.data();
    for (std::size_t n = packed_names_.size(); n > 1;) {
      const std::size_t half = n / 2;
      at = at[half] <= want ? at + half : at;
      n -= half;
    }
    if (*at != want)
      return std::nullopt;
    return entry(static_cast<std::uint32_t>(at - packed_names_.data()));
  }
  // Names alone are compared; the entry is read once, when found.
  std::uint32_t lo = 0, hi = block_count_;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const char *p = bytes_.data() + blocks_at_ + std::size_t{mid} * kEntrySize;
    const std::string_view mid_name(bytes_.data() + pool_at_ + read_u32(p), read_u16(p + 4));
    const int order = mid_name.compare(name);
    if (order < 0)
      lo = mid + 1;
    else if (order > 0)
      hi = mid;
    else
      return entry(mid);
  }
  return std::nullopt;
}

std::vector<BlockSource> BlockTable::to_sources() const {
  std::vector<BlockSource> out;
  out.reserve(block_count_);
  for (std::uint32_t b = 0; b < block_count_; ++b) {
    const Entry e = entry(b);
    BlockSource block{std::string(e.name), std::vector<std::string>(e.count),
                      e.entire_block_optional};
    for (std::uint32_t i = 0; i < e.count; ++i) {
      const Spelling s = spelling(e.first + i);
      block.transliterate[s.order] = s.text;
    }
    out.push_back(std::move(block));
  }
  return out;
}

} // namespace mirvuk
