#include "humanize/text_p.h"

#include <algorithm>

#include "base/utf8.h"
#include "humanize/unicode_case_data.h"

namespace tovk::humanize {
namespace {

// Our own table of the Unicode simple mappings: the C library's case functions depend on
// its locales and, on Windows, stop at 16 bits.
char32_t simple_lower(char32_t c) {
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  const auto &runs = unicode_case::LOWER_RUNS;
  const auto *run = std::upper_bound(std::begin(runs), std::end(runs), c,
                                     [](char32_t v, const auto &r) { return v < r.first; });
  if (run == std::begin(runs))
    return c;
  --run;
  if (c > run->last || (c - run->first) % run->stride != 0)
    return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

bool is_cased(char32_t c) {
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const auto &ranges = unicode_case::CASED;
  const auto *r = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                   [](char32_t v, const auto &x) { return v < x.first; });
  return r != std::begin(ranges) && c <= std::prev(r)->last;
}

} // namespace

std::string lower_word(std::string_view word) {
  std::string out;
  append_lower_word(out, word);
  return out;
}

void append_lower_word(std::string &out, std::string_view word) {
  const std::size_t from = out.size();
  out.reserve(from + word.size());
  // Most words are ASCII or Bangla (U+0980..U+09FF, E0 A6 80 .. E0 A7 BF), which has no case:
  // their lowering is byte for byte.
  for (std::size_t i = 0; i < word.size();) {
    const auto b = static_cast<unsigned char>(word[i]);
    if (b < 0x80) {
      out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : static_cast<char>(b));
      ++i;
    } else if (b == 0xE0 && i + 2 < word.size() &&
               (static_cast<unsigned char>(word[i + 1]) == 0xA6 ||
                static_cast<unsigned char>(word[i + 1]) == 0xA7) &&
               (static_cast<unsigned char>(word[i + 2]) & 0xC0) == 0x80) {
      out.append(word.substr(i, 3));
      i += 3;
    } else {
      break;
    }
    if (i == word.size())
      return;
  }
  out.resize(from);
  const std::u32string chars = utf8::to_utf32(word);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == 0x0130) { // İ lowers to i + combining dot above under full mapping
      out += 'i';
      utf8::append(out, 0x0307);
    } else if (c == 0x03A3) { // Σ becomes final ς at the end of a cased word
      const bool after_cased = i > 0 && is_cased(chars[i - 1]);
      const bool before_cased = i + 1 < chars.size() && is_cased(chars[i + 1]);
      utf8::append(out, after_cased && !before_cased ? 0x03C2 : 0x03C3);
    } else {
      utf8::append(out, simple_lower(c));
    }
  }
}

} // namespace tovk::humanize
