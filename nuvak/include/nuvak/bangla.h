#pragma once
// Bangla character sets shared by the input methods. Members are single
// characters in UTF-8; ড় ঢ় য় are the single code points U+09DC, U+09DD, U+09DF.
#include <algorithm>
#include <array>
#include <string_view>

namespace nuvak {

// The 11 dependent vowel signs (kars).
inline constexpr std::array<std::string_view, 11> BANGLA_KARS = {"া", "ি", "ী", "ু",  "ূ", "ৃ",
                                                                 "ে", "ৈ", "ো", "ৌ", "ৄ"};

// The 13 independent vowels and 10 kars (ৄ is not among them).
inline constexpr std::array<std::string_view, 23> BANGLA_VOWELS_AND_KARS = {
    "অ", "আ", "ই", "ঈ", "উ", "ঊ", "ঋ", "এ", "ঐ", "ও", "ঔ", "ঌ",
    "ৡ", "া", "ি", "ী", "ু",  "ূ",  "ৃ",  "ে", "ৈ", "ো", "ৌ"};

// The 36 consonants.
inline constexpr std::array<std::string_view, 36> BANGLA_CONSONANTS = {
    "ক", "খ", "গ", "ঘ", "ঙ", "চ", "ছ", "জ", "ঝ", "ঞ",      "ট",      "ঠ",
    "ড", "ঢ", "ণ", "ত", "থ", "দ", "ধ", "ন", "প", "ফ",      "ব",      "ভ",
    "ম", "য", "র", "ল", "শ", "ষ", "স", "হ", "ৎ", "\u09DC", "\u09DD", "\u09DF"};

template <std::size_t N>
constexpr bool is_one_of(const std::array<std::string_view, N> &set, std::string_view ch) {
  return std::ranges::find(set, ch) != set.end();
}

} // namespace nuvak
