#include "support/url.h"

#include <algorithm>

#include "support/url_p.h"

namespace tovk::url {

using namespace detail;

namespace {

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

} // namespace tovk::url
