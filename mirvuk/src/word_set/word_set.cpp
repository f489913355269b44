#include "mirvuk/word_set.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "base/utf8.h"
#include "little_endian_p.h"

namespace mirvuk {
namespace {

using detail::put_u32;
using detail::read_u32;

constexpr std::string_view kMagic = "MVWS";
constexpr std::uint8_t kVersion = 4;
constexpr std::uint8_t kType = 0;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 12;

// FNV-1a over little-endian 32-bit words, eight words in flight: the built-in sets are
// checked when the first key opens them, and one multiply chain per byte made that key
// wait on its latency. Any change to one word still changes the sum.
std::uint32_t checksum(std::string_view bytes) {
  constexpr std::uint32_t kPrime = 16777619u;
  std::array<std::uint32_t, 8> lane;
  lane.fill(2166136261u);
  const std::size_t words = bytes.size() / 4;
  std::size_t i = 0;
  for (; i + lane.size() <= words; i += lane.size())
    for (std::size_t l = 0; l < lane.size(); ++l)
      lane[l] = (lane[l] ^ read_u32(bytes.data() + (i + l) * 4)) * kPrime;
  for (; i < words; ++i)
    lane[0] = (lane[0] ^ read_u32(bytes.data() + i * 4)) * kPrime;
  for (std::size_t at = words * 4; at < bytes.size(); ++at)
    lane[0] = (lane[0] ^ static_cast<unsigned char>(bytes[at])) * kPrime;
  std::uint32_t h = 2166136261u;
  for (std::uint32_t v : lane)
    h = (h ^ v) * kPrime;
  return h;
}

} // namespace

std::string word_set_key(std::string_view utf8) {
  std::string key;
  key.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size())
    key.push_back(static_cast<char>(tovk::utf8::decode_next(utf8, pos) & 0xFF));
  return key;
}

std::expected<WordSet, std::string> WordSet::open(std::string_view bytes) {
  return open(bytes, true);
}

std::expected<WordSet, std::string> WordSet::open_compiled_in(std::string_view bytes) {
  return open(bytes, false);
}

std::expected<WordSet, std::string> WordSet::open(std::string_view bytes, bool sum) {
  if (bytes.size() < kHeaderSize + kTrailerSize)
    return std::unexpected("word-set is too short");
  if (bytes.substr(0, 4) != kMagic)
    return std::unexpected("word-set has no valid header");
  if (static_cast<std::uint8_t>(bytes[4]) != kVersion)
    return std::unexpected("word-set has an unknown format version");
  if (static_cast<std::uint8_t>(bytes[5]) != kType)
    return std::unexpected("word-set has an unknown type");
  const std::size_t trailer = bytes.size() - kTrailerSize;
  if (sum && checksum(bytes.substr(0, trailer + 8)) != read_u32(bytes.data() + trailer + 8))
    return std::unexpected("word-set checksum does not match");
  WordSet set;
  set.bytes_ = bytes;
  set.body_end_ = static_cast<std::uint32_t>(trailer);
  set.key_count_ = read_u32(bytes.data() + trailer);
  set.root_ = read_u32(bytes.data() + trailer + 4);
  if (set.root_ < kHeaderSize || set.root_ >= set.body_end_)
    return std::unexpected("word-set root is out of range");
  return set;
}

std::optional<WordSet::Node> WordSet::walk(Node node, std::string_view key) const {
  std::optional<Node> at = node;
  for (char c : key) {
    at = step(*at, static_cast<std::uint8_t>(c));
    if (!at)
      break;
  }
  return at;
}

bool WordSet::contains(std::string_view key) const {
  const auto node = walk(root_, key);
  return node && is_final(*node);
}

bool WordSet::contains_text(std::string_view utf8) const {
  Node node = root_;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto next =
        step(node, static_cast<std::uint8_t>(tovk::utf8::decode_next(utf8, pos) & 0xFF));
    if (!next)
      return false;
    node = *next;
  }
  return is_final(node);
}

// Building: a trie of the sorted keys, merged bottom-up into equal-signature
// nodes, then laid out depth first so a lone child usually follows its parent.
std::string build_word_set(std::vector<std::string> keys, std::uint32_t key_count) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

  struct TrieNode {
    bool final = false;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> edges;
  };
  std::vector<TrieNode> trie(1);
  for (const std::string &key : keys) {
    std::uint32_t at = 0;
    for (char c : key) {
      const auto label = static_cast<std::uint8_t>(c);
      auto &edges = trie[at].edges;
      // Sorted input: a shared prefix always ends on the last edge.
      if (!edges.empty() && edges.back().first == label) {
        at = edges.back().second;
      } else {
        const auto next = static_cast<std::uint32_t>(trie.size());
        trie[at].edges.emplace_back(label, next);
        trie.emplace_back();
        at = next;
      }
    }
    trie[at].final = true;
  }

  // Children always have larger ids than their parent, so a reverse pass sees
  // every child merged before its parent.
  std::vector<TrieNode> nodes;
  std::vector<std::uint32_t> canon(trie.size());
  std::unordered_map<std::string, std::uint32_t> registry;
  for (std::size_t i = trie.size(); i-- > 0;) {
    TrieNode merged{trie[i].final, {}};
    std::string sig(1, merged.final ? '\1' : '\0');
    for (auto [label, child] : trie[i].edges) {
      merged.edges.emplace_back(label, canon[child]);
      sig.push_back(static_cast<char>(label));
      sig.append(reinterpret_cast<const char *>(&canon[child]), 4);
    }
    auto [it, fresh] =
        registry.try_emplace(std::move(sig), static_cast<std::uint32_t>(nodes.size()));
    if (fresh)
      nodes.push_back(std::move(merged));
    canon[i] = it->second;
  }
  const std::uint32_t root = canon[0];
  trie.clear();

  // Depth-first order from the root.
  std::vector<std::uint32_t> order;
  std::vector<std::uint32_t> position(nodes.size(), UINT32_MAX);
  std::vector<std::uint32_t> stack{root};
  while (!stack.empty()) {
    const std::uint32_t n = stack.back();
    stack.pop_back();
    if (position[n] != UINT32_MAX)
      continue;
    position[n] = static_cast<std::uint32_t>(order.size());
    order.push_back(n);
    const auto &edges = nodes[n].edges;
    for (auto it = edges.rbegin(); it != edges.rend(); ++it)
      if (position[it->second] == UINT32_MAX)
        stack.push_back(it->second);
  }

  // Widths only grow, so this settles after a few passes.
  std::vector<std::uint8_t> width(order.size(), 1);
  std::vector<std::uint32_t> offset(order.size());
  auto fixed_width = [&](std::size_t i) {
    const auto &edges = nodes[order[i]].edges;
    return edges.size() == 1 && position[edges[0].second] == i + 1;
  };
  auto node_size = [&](std::size_t i) {
    const std::size_t n = nodes[order[i]].edges.size();
    const std::size_t w = fixed_width(i) ? 0 : width[i];
    return 1 + (n >= 31 ? 1 : 0) + n + n * w;
  };
  for (bool changed = true; changed;) {
    changed = false;
    std::uint32_t at = kHeaderSize;
    for (std::size_t i = 0; i < order.size(); ++i) {
      offset[i] = at;
      at += static_cast<std::uint32_t>(node_size(i));
    }
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (fixed_width(i))
        continue;
      const std::int64_t end = offset[i] + static_cast<std::int64_t>(node_size(i));
      std::uint8_t need = 1;
      for (auto [label, child] : nodes[order[i]].edges) {
        const std::int64_t d = static_cast<std::int64_t>(offset[position[child]]) - end;
        while (need < 3 && (d < -(std::int64_t{1} << (8 * need - 1)) ||
                            d >= (std::int64_t{1} << (8 * need - 1))))
          ++need;
        if (d < -(std::int64_t{1} << 23) || d >= (std::int64_t{1} << 23))
          throw std::length_error("word-set larger than 8 MiB");
      }
      if (need > width[i]) {
        width[i] = need;
        changed = true;
      }
    }
  }

  std::string out(kMagic);
  out.push_back(static_cast<char>(kVersion));
  out.push_back(static_cast<char>(kType));
  out.append(2, '\0');
  for (std::size_t i = 0; i < order.size(); ++i) {
    const TrieNode &node = nodes[order[i]];
    const std::size_t n = node.edges.size();
    const unsigned w = fixed_width(i) ? 0 : width[i];
    out.push_back(
        static_cast<char>((node.final ? 0x80 : 0) | (w << 5) | std::min<std::size_t>(n, 31)));
    if (n >= 31)
      out.push_back(static_cast<char>(n - 31));
    for (auto [label, child] : node.edges)
      out.push_back(static_cast<char>(label));
    const std::int64_t end = offset[i] + static_cast<std::int64_t>(node_size(i));
    for (auto [label, child] : node.edges) {
      const std::int64_t d = static_cast<std::int64_t>(offset[position[child]]) - end;
      for (unsigned b = 0; b < w; ++b)
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(d) >> (8 * b)) & 0xFF));
    }
  }
  put_u32(out, key_count != 0 ? key_count : static_cast<std::uint32_t>(keys.size()));
  put_u32(out, offset[position[root]]);
  put_u32(out, checksum(out));
  return out;
}

} // namespace mirvuk
