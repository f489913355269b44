#include "humanize/text_p.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "support/text.h"

namespace tovk::humanize {
namespace {

// Invalid input makes decode_next return U+FFFD after one byte; a real
// U+FFFD always takes three.
bool is_invalid_at(std::size_t pos, char32_t c, std::size_t next) {
  return c == 0xFFFD && next - pos != 3;
}

// glibc's C.UTF-8 locale carries the Unicode simple case mappings; the _l
// functions use it without touching the process-wide locale.
locale_t unicode_locale() {
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}

char32_t simple_lower(char32_t c) {
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  const locale_t loc = unicode_locale();
  if (loc == static_cast<locale_t>(0))
    return c;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
}

bool is_cased(char32_t c) {
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  const locale_t loc = unicode_locale();
  if (loc == static_cast<locale_t>(0))
    return false;
  const auto w = static_cast<wint_t>(c);
  return towlower_l(w, loc) != w || towupper_l(w, loc) != w;
}

} // namespace

std::optional<std::string> repair_utf8(std::string_view text) {
  std::size_t pos = 0;
  for (; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    std::size_t next = pos;
    const char32_t c = text::decode_next(text, next);
    if (is_invalid_at(pos, c, next))
      break;
    pos = next;
  }
  if (pos == text.size())
    return std::nullopt;
  std::string out(text.substr(0, pos));
  out.reserve(text.size() + 8);
  while (pos < text.size())
    text::append_utf8(out, text::decode_next(text, pos));
  return out;
}

std::string lower_word(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  const std::u32string chars = text::to_utf32(word);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == 0x0130) { // İ lowers to i + combining dot above under full mapping
      out += 'i';
      text::append_utf8(out, 0x0307);
    } else if (c == 0x03A3) { // Σ becomes final ς at the end of a cased word
      const bool after_cased = i > 0 && is_cased(chars[i - 1]);
      const bool before_cased = i + 1 < chars.size() && is_cased(chars[i + 1]);
      text::append_utf8(out, after_cased && !before_cased ? 0x03C2 : 0x03C3);
    } else {
      text::append_utf8(out, simple_lower(c));
    }
  }
  return out;
}

} // namespace tovk::humanize
