#pragma once
// How often running text uses a word, as a small class: 0 for a word it uses but that was not
// counted, else 1 + floor(log2(count)), at most `MAX_FREQUENCY_CLASS`. A frequency word-set
// stores each word in use as its key followed by one byte, its class; the class bytes lie
// below every byte a word's key holds (Bangla letters, U+200C, U+200D), so they never extend
// a word.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvuk/word_set.h"

namespace mirvuk {

inline constexpr std::uint8_t MAX_FREQUENCY_CLASS = 11;

constexpr std::uint8_t word_frequency_class(unsigned long count) {
  std::uint8_t c = 0;
  for (; count != 0 && c < MAX_FREQUENCY_CLASS; count >>= 1)
    ++c;
  return c;
}

// The class stored after the node where a word's key ends; none when no class byte follows it.
// The built-in dictionary holds its counted words' class bytes too, so a search reads a found
// word's class where it found the word.
std::optional<std::uint8_t> word_frequency_after(const WordSet &set, WordSet::Node node);

// The class of `utf8` in a frequency word-set; none when the set does not hold it (no running
// text uses it). One walk of the word.
std::optional<std::uint8_t> word_frequency_in(const WordSet &set, std::string_view utf8);

// `word_frequency_in` for words asked one after another: a word goes on from where its
// characters part from the last word's, as far as that walk went. A search gives a key's words
// in byte order, so most share their beginning with the word before. The set must outlive the
// walk. One thread at a time.
class WordFrequencyWalk {
public:
  explicit WordFrequencyWalk(const WordSet &set);
  std::optional<std::uint8_t> operator()(std::string_view utf8);

private:
  struct Step {
    WordSet::Node node; // after the characters up to `end`
    std::uint32_t end;
  };
  const WordSet *set_;
  std::string last_;
  std::vector<Step> path_; // from the root, one step a well-formed character of `last_` walked
};

} // namespace mirvuk
