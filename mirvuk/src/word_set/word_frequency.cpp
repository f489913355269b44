#include "mirvuk/word_frequency.h"

#include <algorithm>

#include "base/utf8.h"

namespace mirvuk {

std::optional<std::uint8_t> word_frequency_after(const WordSet &set, WordSet::Node node) {
  // A word has one class, so one class byte follows it; the labels are ascending, so it is
  // the first.
  const WordSet::Transitions t = set.transitions(node);
  if (t.count == 0 || t.labels[0] > MAX_FREQUENCY_CLASS)
    return std::nullopt;
  const auto end = set.target(t, 0);
  if (!end || !set.is_final(*end))
    return std::nullopt;
  return t.labels[0];
}

std::optional<std::uint8_t> word_frequency_in(const WordSet &set, std::string_view utf8) {
  WordSet::Node node = set.root();
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto next =
        set.step(node, static_cast<std::uint8_t>(tovk::utf8::decode_next(utf8, pos) & 0xFF));
    if (!next)
      return std::nullopt;
    node = *next;
  }
  return word_frequency_after(set, node);
}

WordFrequencyWalk::WordFrequencyWalk(const WordSet &set) : set_(&set) {
  last_.reserve(64);
  path_.reserve(32);
  path_.push_back({set.root(), 0});
}

std::optional<std::uint8_t> WordFrequencyWalk::operator()(std::string_view utf8) {
  // A well-formed character is its bytes alone, so a step that ends within the bytes both
  // words share leads where it led.
  const auto shared =
      static_cast<std::size_t>(std::ranges::mismatch(utf8, last_).in1 - utf8.begin());
  std::size_t kept = 1;
  while (kept < path_.size() && path_[kept].end <= shared)
    ++kept;
  path_.resize(kept);
  last_.assign(utf8);
  WordSet::Node node = path_.back().node;
  bool recording = true; // the path holds every step so far
  for (std::size_t pos = path_.back().end; pos < utf8.size();) {
    const tovk::utf8::detail::Sequence seq = tovk::utf8::detail::read_sequence(utf8, pos);
    const auto next = set_->step(node, static_cast<std::uint8_t>(seq.scalar & 0xFF));
    if (!next)
      return std::nullopt;
    node = *next;
    pos += seq.length != 0 ? seq.length : 1;
    // What an ill-formed byte decodes to depends on the bytes after it.
    recording = recording && seq.length != 0;
    if (recording)
      path_.push_back({node, static_cast<std::uint32_t>(pos)});
  }
  return word_frequency_after(*set_, node);
}

} // namespace mirvuk
