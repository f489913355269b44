#pragma once
// A compact sorted word-set: a minimal acyclic automaton over bytes.
//
// Keys are byte strings. Dictionary words are turned into keys by `word_set_key`:
// one byte per character, the low 8 bits of its code point, so characters that
// share a low byte are the same to the set. Searches walk the set with `root`,
// `step` and `is_final` only; the texts they return are built from the walked
// spellings, never decoded from keys.
//
// Serialised form (all integers little-endian):
//   header  "MVWS", version 3, type 0, two zero bytes
//   nodes   per node: one byte (bit 7 final, bits 5-6 target width w, bits 0-4
//           transition count n, 31 meaning "31 + next byte"), then n labels in
//           ascending order, then n targets of w bytes each: signed offsets from
//           the end of the node. w = 0 only when n = 1 and the target follows.
//   trailer key count (u32), root offset (u32), FNV-1a of everything before it (u32)
#include <bit>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mirvuk/little_endian.h"

namespace mirvuk {

// The low byte of every code point of a UTF-8 text.
std::string word_set_key(std::string_view utf8);

class WordSet {
public:
  using Node = std::uint32_t;

  // Checks the header, trailer and checksum; the bytes must outlive the set and
  // are not copied or parsed further. Error texts name what is wrong.
  static std::expected<WordSet, std::string> open(std::string_view bytes);
  // `open` without the checksum, for bytes compiled into the program: the build checked them
  // as it wrote them, and summing them again would make the first key read every page.
  static std::expected<WordSet, std::string> open_compiled_in(std::string_view bytes);

  Node root() const { return root_; }
  // A node's transitions, read once for several lookups: labels ascending, `count` 0 for a
  // node without any (or out of range).
  struct Transitions {
    const unsigned char *labels = nullptr;
    std::size_t count = 0;
    unsigned width = 0;
    std::size_t end = 0; // where the node ends
  };
  Transitions transitions(Node node) const {
    if (node >= body_end_)
      return {};
    const auto *p = reinterpret_cast<const unsigned char *>(bytes_.data());
    const unsigned head = p[node];
    std::size_t at = node + 1;
    std::size_t n = head & 0x1F;
    if (n == 31) {
      if (at >= body_end_)
        return {};
      n += p[at++];
    }
    const unsigned width = (head >> 5) & 0x3;
    const std::size_t end = at + n + n * width;
    if (end > body_end_ || n == 0)
      return {};
    return {p + at, n, width, end};
  }
  // The node that transition `i` of `t` leads to, or none. The target is read as four bytes
  // and masked to its width (zero: the node that follows), with no branch on the width: a
  // node's end lies at least the trailer's twelve bytes before the end of the bytes.
  std::optional<Node> target(const Transitions &t, std::size_t i) const {
    const unsigned char *b = t.labels + t.count + i * t.width;
    const unsigned bits = 8 * t.width;
    const std::uint32_t mask = static_cast<std::uint32_t>((std::uint64_t{1} << bits) - 1);
    const std::uint32_t sign = static_cast<std::uint32_t>((std::uint64_t{1} << bits) >> 1);
    const std::uint32_t raw = detail::read_u32(reinterpret_cast<const char *>(b)) & mask;
    const std::int64_t delta = static_cast<std::int64_t>(raw ^ sign) - sign;
    const std::int64_t to = static_cast<std::int64_t>(t.end) + delta;
    if (to < static_cast<std::int64_t>(kHeaderBytes) || to >= body_end_)
      return std::nullopt;
    return static_cast<Node>(to);
  }

  // The place of `byte` among `t`'s labels, or `t.count` when none is it. Sixteen labels are
  // compared at once: a search meets most nodes cold, where the branches of halving or
  // scanning a label list are mispredicted at nearly every step.
  [[gnu::always_inline]] std::size_t find_label(const Transitions &t, std::uint8_t byte) const {
#if defined(__SSE2__)
    // Whole groups of sixteen are read, so only where they lie inside the bytes.
    const auto from = reinterpret_cast<std::uintptr_t>(t.labels);
    const auto limit = reinterpret_cast<std::uintptr_t>(bytes_.data()) + bytes_.size();
    if (from + ((t.count + 15) & ~std::size_t{15}) <= limit) {
      const __m128i want = _mm_set1_epi8(static_cast<char>(byte));
      for (std::size_t i = 0; i < t.count; i += 16) {
        const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t.labels + i));
        auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(got, want)));
        if (t.count - i < 16)
          hits &= (std::uint32_t{1} << (t.count - i)) - 1;
        if (hits != 0)
          return i + static_cast<std::size_t>(std::countr_zero(hits));
      }
      return t.count;
    }
#endif
    // Labels are ascending: a short list is scanned, a long one halved.
    std::size_t i = 0;
    if (t.count <= 8) {
      while (i < t.count && t.labels[i] < byte)
        ++i;
    } else {
      for (std::size_t len = t.count; len > 0;) {
        const std::size_t half = len / 2;
        if (t.labels[i + half] < byte) {
          i += half + 1;
          len -= half + 1;
        } else {
          len = half;
        }
      }
    }
    return i < t.count && t.labels[i] == byte ? i : t.count;
  }

  // The labels of `t` read once for several `find_label` look-ups: a search probes a node for
  // every key byte that may follow it. A node of up to sixteen labels is held in one register.
  class Labels {
  public:
    Labels(const WordSet &set, const Transitions &t) : set_(set), t_(t) {
#if defined(__SSE2__)
      const auto from = reinterpret_cast<std::uintptr_t>(t.labels);
      const auto limit = reinterpret_cast<std::uintptr_t>(set.bytes_.data()) + set.bytes_.size();
      held_ = t.count > 0 && t.count <= 16 && from + 16 <= limit;
      if (held_) {
        block_ = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t.labels));
        valid_ = (std::uint32_t{1} << t.count) - 1;
      }
#endif
    }
    // `find_label(t, byte)`.
    [[gnu::always_inline]] std::size_t find(std::uint8_t byte) const {
#if defined(__SSE2__)
      if (held_) {
        const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(
                              _mm_cmpeq_epi8(block_, _mm_set1_epi8(static_cast<char>(byte))))) &
                          valid_;
        return hits != 0 ? static_cast<std::size_t>(std::countr_zero(hits)) : t_.count;
      }
#endif
      return set_.find_label(t_, byte);
    }

  private:
    const WordSet &set_;
    const Transitions &t_;
#if defined(__SSE2__)
    __m128i block_{};
    std::uint32_t valid_ = 0;
    bool held_ = false;
#endif
  };

  // The node reached from `node` by `byte`, or none. Inline: a search takes millions of steps.
  [[gnu::always_inline]] std::optional<Node> step(Node node, std::uint8_t byte) const {
    const Transitions t = transitions(node);
    const std::size_t i = find_label(t, byte);
    if (i == t.count)
      return std::nullopt;
    return target(t, i);
  }
  // Whether `node` ends a complete key.
  bool is_final(Node node) const {
    return node < body_end_ && (static_cast<unsigned char>(bytes_[node]) & 0x80) != 0;
  }
  // Walks `key` from `node`; none as soon as a byte has no transition.
  std::optional<Node> walk(Node node, std::string_view key) const;
  bool contains(std::string_view key) const;
  // `contains(word_set_key(utf8))` without building the key: checked once per candidate word.
  bool contains_text(std::string_view utf8) const;

  std::uint32_t key_count() const {
    return key_count_;
  }
  std::size_t byte_size() const {
    return bytes_.size();
  }

private:
  static constexpr std::size_t kHeaderBytes = 8;
  static std::expected<WordSet, std::string> open(std::string_view bytes, bool checksum);

  std::string_view bytes_;
  std::uint32_t body_end_ = 0;
  Node root_ = 0;
  std::uint32_t key_count_ = 0;
};

// Serialises the minimal automaton of `keys` (any order, duplicates allowed). Its key count is
// `key_count`, or the number of distinct keys when that is 0.
std::string build_word_set(std::vector<std::string> keys, std::uint32_t key_count = 0);

} // namespace mirvuk
