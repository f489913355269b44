#include "humanize/text_p.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "base/utf8.h"

namespace tovk::humanize {
namespace {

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

std::string lower_word(std::string_view word) {
  std::string out;
  out.reserve(word.size());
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
  return out;
}

} // namespace tovk::humanize
