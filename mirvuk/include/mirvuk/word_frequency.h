#pragma once
// How often running text uses a word, as a small class: 0 for a word it uses but that was not
// counted, else 1 + floor(log2(count)), at most `MAX_FREQUENCY_CLASS`. A frequency word-set
// stores each word in use as its key followed by one byte, its class; the class bytes lie
// below every byte a word's key holds (Bangla letters, U+200C, U+200D), so they never extend
// a word.
#include <cstdint>
#include <optional>
#include <string_view>

#include "mirvuk/word_set.h"

namespace mirvuk {

inline constexpr std::uint8_t MAX_FREQUENCY_CLASS = 11;

constexpr std::uint8_t word_frequency_class(unsigned long count) {
  std::uint8_t c = 0;
  for (; count != 0 && c < MAX_FREQUENCY_CLASS; count >>= 1)
    ++c;
  return c;
}

// The class of `utf8` in a frequency word-set; none when the set does not hold it (no running
// text uses it). One walk of the word.
std::optional<std::uint8_t> word_frequency_in(const WordSet &set, std::string_view utf8);

} // namespace mirvuk
