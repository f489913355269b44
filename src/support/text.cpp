#include "support/text.h"

namespace tovk::text {

bool is_unicode_space(char32_t c) {
  switch (c) {
  case 0x09:
  case 0x0A:
  case 0x0B:
  case 0x0C:
  case 0x0D:
  case 0x20:
  case 0x85:
  case 0xA0:
  case 0x1680:
  case 0x2028:
  case 0x2029:
  case 0x202F:
  case 0x205F:
  case 0x3000:
    return true;
  default:
    return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim_start(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!is_unicode_space(utf8::decode_next(s, next)))
      break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty()) {
    const std::string_view last = utf8::last_char(s);
    std::size_t pos = 0;
    if (!is_unicode_space(utf8::decode_next(last, pos)))
      break;
    s.remove_suffix(last.size());
  }
  return s;
}

std::string_view trim(std::string_view s) {
  return trim_end(trim_start(s));
}

std::size_t count_utf16_units(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size();)
    n += utf8::decode_next(s, pos) >= 0x10000 ? 2 : 1;
  return n;
}

} // namespace tovk::text
