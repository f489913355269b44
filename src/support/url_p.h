#pragma once
// The steps of address parsing that the parser and the form encoder share: character
// classes, percent-encoding and host parsing.
#include <optional>
#include <string>
#include <string_view>

namespace tovk::url::detail {

inline unsigned char uc(char c) {
  return static_cast<unsigned char>(c);
}
inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
inline bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline int hex_value(char c) {
  if (is_digit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
inline bool is_slash(char c) {
  return c == '/' || c == '\\';
}

enum class EncodeSet { fragment, special_query, path, userinfo };

// Whether byte `c` is written as %XX in a part of the given kind.
bool must_encode(unsigned char c, EncodeSet set);
// Appends "%XX" (upper-case hex) for `c`.
void append_hex_byte(std::string &out, unsigned char c);
std::string percent_encode(std::string_view s, EncodeSet set);
// Every valid "%XX" becomes its byte; anything else is kept as it is.
std::string percent_decode(std::string_view s);

// A host as the address gives it ("[IPv6]", a dotted IPv4 in any of its forms or a domain),
// serialised; none when it is not valid. Domains go through the IDNA rules.
std::optional<std::string> parse_host(std::string_view in);

} // namespace tovk::url::detail
