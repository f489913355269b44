#include "support/url_p.h"

namespace tovk::url::detail {

bool must_encode(unsigned char c, EncodeSet set) {
  if (c <= 0x1F || c >= 0x7F)
    return true; // C0 controls, DEL and every non-ASCII byte
  switch (set) {
  case EncodeSet::fragment:
    return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
  case EncodeSet::special_query:
    return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
  case EncodeSet::path:
    return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '^' ||
           c == '`' || c == '{' || c == '}';
  case EncodeSet::userinfo:
    return must_encode(c, EncodeSet::path) || c == '/' || c == ':' || c == ';' || c == '=' ||
           c == '@' || (c >= '[' && c <= ']') || c == '|';
  }
  return false;
}

void append_hex_byte(std::string &out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

std::string percent_encode(std::string_view s, EncodeSet set) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (must_encode(uc(c), set))
      append_hex_byte(out, uc(c));
    else
      out += c;
  }
  return out;
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

} // namespace tovk::url::detail
