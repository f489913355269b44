#include "humanize/url_p.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <idn2.h>

#include "humanize/text_p.h"

namespace tovk::humanize {
namespace {

enum class EncodeSet { fragment, special_query, path, userinfo };

unsigned char uc(char c) {
  return static_cast<unsigned char>(c);
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
int hex_value(char c) {
  if (is_digit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}
bool is_slash(char c) {
  return c == '/' || c == '\\';
}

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

bool has_punycode_label(std::string_view domain) {
  for (std::string_view label : split_dots(domain))
    if (label.size() >= 4 && to_lower(label[0]) == 'x' && to_lower(label[1]) == 'n' &&
        label[2] == '-' && label[3] == '-')
      return true;
  return false;
}

// The domain in ASCII by the IDNA rules (UTS #46, nontransitional), or none when they
// refuse it: a malformed "xn--" label, a forbidden character, text that is not UTF-8.
// Plain ASCII domains without "xn--" labels are only lower-cased.
std::optional<std::string> domain_to_ascii(std::string domain) {
  const bool ascii = std::all_of(domain.begin(), domain.end(), [](char c) { return uc(c) < 0x80; });
  if (ascii && !has_punycode_label(domain)) {
    for (char &c : domain)
      c = to_lower(c);
    return domain;
  }
  if (domain.find('\0') != std::string::npos)
    return std::nullopt;
  char *converted = nullptr;
  if (idn2_to_ascii_8z(domain.c_str(), &converted, IDN2_NONTRANSITIONAL) != IDN2_OK)
    return std::nullopt;
  std::string out(converted);
  idn2_free(converted);
  return out;
}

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

bool is_single_dot(std::string_view s) {
  return s == "." || s == "%2e" || s == "%2E";
}
bool is_double_dot(std::string_view s) {
  if (s.size() < 2 || s.size() > 6)
    return false;
  std::string l(s);
  for (char &c : l)
    c = to_lower(c);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

} // namespace

std::optional<Url> parse_url(std::string_view in) {
  while (!in.empty() && uc(in.front()) <= 0x20)
    in.remove_prefix(1);
  while (!in.empty() && uc(in.back()) <= 0x20)
    in.remove_suffix(1);
  std::string s;
  s.reserve(in.size());
  for (char c : in)
    if (c != '\t' && c != '\n' && c != '\r')
      s += c;

  Url url;
  const std::size_t colon = s.find(':');
  if (colon == std::string::npos || colon == 0 || !is_alpha(s[0]))
    return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i)
    url.scheme += to_lower(s[i]);
  if (url.scheme != "http" && url.scheme != "https")
    return std::nullopt;

  std::size_t i = colon + 1;
  while (i < s.size() && is_slash(s[i]))
    ++i;
  std::size_t auth_end = s.find_first_of("/\\?#", i);
  if (auth_end == std::string::npos)
    auth_end = s.size();
  std::string_view auth = std::string_view(s).substr(i, auth_end - i);

  if (const std::size_t at = auth.rfind('@'); at != std::string_view::npos) {
    const std::string_view userinfo = auth.substr(0, at);
    const std::size_t sep = userinfo.find(':');
    url.username = percent_encode(userinfo.substr(0, sep), EncodeSet::userinfo);
    if (sep != std::string_view::npos)
      url.password = percent_encode(userinfo.substr(sep + 1), EncodeSet::userinfo);
    auth.remove_prefix(at + 1);
    if (auth.empty())
      return std::nullopt;
  }

  std::size_t port_sep = std::string_view::npos;
  bool in_brackets = false;
  for (std::size_t k = 0; k < auth.size(); ++k) {
    if (auth[k] == '[')
      in_brackets = true;
    if (auth[k] == ']')
      in_brackets = false;
    if (auth[k] == ':' && !in_brackets) {
      port_sep = k;
      break;
    }
  }
  const std::string_view host_text = auth.substr(0, port_sep);
  auto host = parse_host(host_text);
  if (!host)
    return std::nullopt;
  url.host = std::move(*host);
  if (std::string decoded = percent_decode(host_text);
      std::any_of(decoded.begin(), decoded.end(), [](char c) { return uc(c) >= 0x80; }))
    url.written_host = std::string(host_text);
  if (port_sep != std::string_view::npos) {
    const std::string_view digits = auth.substr(port_sep + 1);
    if (!std::all_of(digits.begin(), digits.end(), is_digit))
      return std::nullopt;
    if (!digits.empty()) {
      std::uint32_t port = 0;
      for (char c : digits) {
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        if (port > 65535)
          return std::nullopt;
      }
      const std::uint32_t default_port = url.scheme == "http" ? 80 : 443;
      if (port != default_port)
        url.port = static_cast<std::uint16_t>(port);
    }
  }

  std::size_t path_end = s.find_first_of("?#", auth_end);
  if (path_end == std::string::npos)
    path_end = s.size();
  std::string_view rest = std::string_view(s).substr(auth_end, path_end - auth_end);
  if (!rest.empty() && is_slash(rest.front()))
    rest.remove_prefix(1);
  for (;;) {
    std::size_t k = 0;
    while (k < rest.size() && !is_slash(rest[k]))
      ++k;
    const bool slash_follows = k < rest.size();
    const std::string segment = percent_encode(rest.substr(0, k), EncodeSet::path);
    if (is_double_dot(segment)) {
      if (!url.path.empty())
        url.path.pop_back();
      if (!slash_follows)
        url.path.emplace_back();
    } else if (is_single_dot(segment)) {
      if (!slash_follows)
        url.path.emplace_back();
    } else {
      url.path.push_back(segment);
    }
    if (!slash_follows)
      break;
    rest.remove_prefix(k + 1);
  }

  if (path_end < s.size() && s[path_end] == '?') {
    std::size_t query_end = s.find('#', path_end);
    if (query_end == std::string::npos)
      query_end = s.size();
    url.query = percent_encode(std::string_view(s).substr(path_end + 1, query_end - path_end - 1),
                               EncodeSet::special_query);
    path_end = query_end;
  }
  if (path_end < s.size() && s[path_end] == '#')
    url.fragment = percent_encode(std::string_view(s).substr(path_end + 1), EncodeSet::fragment);
  return url;
}

std::string serialize_url(const Url &url) {
  std::string out = url.scheme + "://";
  if (!url.username.empty() || !url.password.empty()) {
    out += url.username;
    if (!url.password.empty())
      out += ':' + url.password;
    out += '@';
  }
  out += url.written_host.empty() ? url.host : url.written_host;
  if (url.port)
    out += ':' + std::to_string(*url.port);
  for (const std::string &segment : url.path)
    out += '/' + segment;
  if (url.query)
    out += '?' + *url.query;
  if (url.fragment)
    out += '#' + *url.fragment;
  return out;
}

FormPairs parse_form_urlencoded(std::string_view query) {
  FormPairs pairs;
  auto decode = [](std::string_view s) {
    std::string plus(s);
    for (char &c : plus)
      if (c == '+')
        c = ' ';
    std::string bytes = percent_decode(plus);
    auto repaired = repair_utf8(bytes);
    return repaired ? std::move(*repaired) : std::move(bytes);
  };
  std::size_t from = 0;
  while (from <= query.size()) {
    std::size_t amp = query.find('&', from);
    if (amp == std::string_view::npos)
      amp = query.size();
    const std::string_view piece = query.substr(from, amp - from);
    if (!piece.empty()) {
      const std::size_t eq = piece.find('=');
      pairs.emplace_back(decode(piece.substr(0, eq)), eq == std::string_view::npos
                                                          ? std::string()
                                                          : decode(piece.substr(eq + 1)));
    }
    from = amp + 1;
  }
  return pairs;
}

std::string serialize_form_urlencoded(const FormPairs &pairs) {
  std::string out;
  auto encode = [&](std::string_view s) {
    for (char c : s) {
      if (is_alpha(c) || is_digit(c) || c == '*' || c == '-' || c == '.' || c == '_')
        out += c;
      else if (c == ' ')
        out += '+';
      else
        append_hex_byte(out, uc(c));
    }
  };
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0)
      out += '&';
    encode(pairs[i].first);
    out += '=';
    encode(pairs[i].second);
  }
  return out;
}

} // namespace tovk::humanize
