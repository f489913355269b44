#pragma once
// One spelling of ড় ঢ় য়: the engine writes, stores and searches them as the single code points
// U+09DC, U+09DD and U+09DF. Many keyboards and files write them as the base letter followed by
// the nukta U+09BC; Bangla text from outside is folded where it enters the engine, and code that
// matches text written by people accepts both forms.
#include <array>
#include <string>
#include <string_view>

namespace mirvuk {

struct SpellingPair {
  std::string_view single; // the one code point the engine uses
  std::string_view split;  // the base letter followed by the nukta
};

// ড় ঢ় য়, in that order.
extern const std::array<SpellingPair, 3> SPELLING_PAIRS;

// `text` with every split form replaced by its single code point; everything else unchanged
// (a nukta after any other letter stays).
std::string fold_bangla_spelling(std::string_view text);

// Byte offset of the first split form in `text`, or npos.
std::size_t find_split_spelling(std::string_view text);

} // namespace mirvuk
