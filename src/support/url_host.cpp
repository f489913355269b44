#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include <idn2.h>

#include "support/url_p.h"

namespace tovk::url::detail {
namespace {

// One dotted part of an IPv4 address: decimal, 0x-hex or 0-octal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty())
    return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    const int d = hex_value(c);
    if (d < 0 || d >= radix)
      return std::nullopt;
    // Saturate: anything past 2^32 is too large anyway.
    value = std::min<std::uint64_t>(value * static_cast<std::uint64_t>(radix) + d, 1ULL << 40);
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t dot = s.find('.', from);
    parts.push_back(s.substr(from, dot == std::string_view::npos ? s.npos : dot - from));
    if (dot == std::string_view::npos)
      return parts;
    from = dot + 1;
  }
}

bool ends_in_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1)
      return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_digit))
    return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty() && parts.size() > 1)
    parts.pop_back();
  if (parts.size() > 4)
    return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto n = parse_ipv4_number(part);
    if (!n)
      return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255)
      return std::nullopt;
  if (numbers.back() >= (1ULL << (8 * (5 - numbers.size()))))
    return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    ipv4 += numbers[i] << (8 * (3 - i));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", unsigned(ipv4 >> 24), unsigned(ipv4 >> 16 & 255),
                unsigned(ipv4 >> 8 & 255), unsigned(ipv4 & 255));
  return std::string(buf);
}

std::optional<std::string> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  auto at = [&](std::size_t i) -> int { return i < in.size() ? uc(in[i]) : -1; };
  if (at(p) == ':') {
    if (at(p + 1) != ':')
      return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8)
      return std::nullopt;
    if (at(p) == ':') {
      if (compress != -1)
        return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && at(p) != -1 && hex_value(in[p]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(in[p]));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0)
        return std::nullopt;
      p -= static_cast<std::size_t>(length);
      if (piece > 6)
        return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4)
            ++p;
          else
            return std::nullopt;
        }
        if (at(p) == -1 || !is_digit(in[p]))
          return std::nullopt;
        while (at(p) != -1 && is_digit(in[p])) {
          const int number = in[p] - '0';
          if (ipv4_piece == -1)
            ipv4_piece = number;
          else if (ipv4_piece == 0)
            return std::nullopt;
          else
            ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255)
            return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4)
          ++piece;
      }
      if (numbers_seen != 4)
        return std::nullopt;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1)
        return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress != -1) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  // Serialise: compress the first longest run of two or more zero pieces.
  int best = -1, best_len = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && address[j] == 0)
      ++j;
    if (j - i > best_len)
      best = i, best_len = j - i;
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "%x", address[i]);
    out += buf;
    if (i != 7)
      out += ':';
  }
  out += ']';
  return out;
}

bool is_forbidden_domain_char(unsigned char c) {
  if (c <= 0x20 || c == 0x7F)
    return true;
  switch (c) {
  case '#':
  case '%':
  case '/':
  case ':':
  case '<':
  case '>':
  case '?':
  case '@':
  case '[':
  case '\\':
  case ']':
  case '^':
  case '|':
    return true;
  default:
    return false;
  }
}

bool is_punycode_label(std::string_view label) {
  return label.size() >= 4 && to_lower(label[0]) == 'x' && to_lower(label[1]) == 'n' &&
         label[2] == '-' && label[3] == '-';
}

// The full stops the IDNA mapping turns into ".": U+3002, U+FF0E and U+FF61.
std::string map_full_stops(std::string_view domain) {
  std::string out;
  out.reserve(domain.size());
  for (std::size_t i = 0; i < domain.size(); ++i) {
    const std::string_view rest = domain.substr(i);
    if (rest.starts_with("\xE3\x80\x82") || rest.starts_with("\xEF\xBC\x8E") ||
        rest.starts_with("\xEF\xBD\xA1")) {
      out += '.';
      i += 2;
    } else {
      out += domain[i];
    }
  }
  return out;
}

// The domain in ASCII by the IDNA rules (UTS #46, nontransitional), label by label, or
// none when they refuse it: a malformed "xn--" label, a forbidden character, text that is
// not UTF-8. A plain ASCII label is only lower-cased, whatever its neighbours: the rules
// that IDNA2008 sets for internationalised labels alone (no "-" at either end, none at
// positions 3 and 4, at most 63 bytes) are not applied to it, as the standard's URL parser
// does not, so "ab--c" is the same label beside "ä" as on its own.
std::optional<std::string> domain_to_ascii(std::string_view written) {
  if (written.find('\0') != std::string_view::npos)
    return std::nullopt;
  const std::string domain = map_full_stops(written);
  std::string out;
  out.reserve(domain.size());
  bool first = true;
  for (std::string_view label : split_dots(domain)) {
    if (!std::exchange(first, false))
      out += '.';
    const bool ascii = std::all_of(label.begin(), label.end(), [](char c) { return uc(c) < 0x80; });
    if (ascii && !is_punycode_label(label)) {
      for (char c : label)
        out += to_lower(c);
      continue;
    }
    const std::string one(label);
    char *converted = nullptr;
    if (idn2_to_ascii_8z(one.c_str(), &converted, IDN2_NONTRANSITIONAL) != IDN2_OK)
      return std::nullopt;
    out += converted;
    idn2_free(converted);
  }
  return out;
}

} // namespace

std::optional<std::string> parse_host(std::string_view in) {
  if (!in.empty() && in.front() == '[') {
    if (in.size() < 2 || in.back() != ']')
      return std::nullopt;
    return parse_ipv6(in.substr(1, in.size() - 2));
  }
  auto ascii = domain_to_ascii(percent_decode(in));
  if (!ascii || ascii->empty())
    return std::nullopt;
  std::string domain = std::move(*ascii);
  for (char c : domain)
    if (is_forbidden_domain_char(uc(c)))
      return std::nullopt;
  if (ends_in_number(domain))
    return parse_ipv4(domain);
  return domain;
}

} // namespace tovk::url::detail
