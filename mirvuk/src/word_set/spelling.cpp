#include "mirvuk/spelling.h"

namespace mirvuk {

const std::array<SpellingPair, 3> SPELLING_PAIRS = {{
    {"\u09DC", "\u09A1\u09BC"},
    {"\u09DD", "\u09A2\u09BC"},
    {"\u09DF", "\u09AF\u09BC"},
}};

namespace {

constexpr std::string_view NUKTA = "\u09BC";
constexpr std::size_t LETTER_BYTES = 3; // every base letter is three bytes in UTF-8

// The pair whose split form starts at `at`, or nullptr.
const SpellingPair *split_at(std::string_view text, std::size_t at) {
  for (const SpellingPair &pair : SPELLING_PAIRS)
    if (text.substr(at, pair.split.size()) == pair.split)
      return &pair;
  return nullptr;
}

// The first split form at or after `from`.
std::size_t find_from(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find(NUKTA, from + LETTER_BYTES); at != std::string_view::npos;
       at = text.find(NUKTA, at + 1))
    if (split_at(text, at - LETTER_BYTES))
      return at - LETTER_BYTES;
  return std::string_view::npos;
}

} // namespace

std::size_t find_split_spelling(std::string_view text) {
  return find_from(text, 0);
}

std::string fold_bangla_spelling(std::string_view text) {
  std::size_t at = find_from(text, 0);
  if (at == std::string_view::npos)
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (; at != std::string_view::npos; at = find_from(text, done)) {
    const SpellingPair *pair = split_at(text, at);
    out.append(text.substr(done, at - done)).append(pair->single);
    done = at + pair->split.size();
  }
  out.append(text.substr(done));
  return out;
}

} // namespace mirvuk
