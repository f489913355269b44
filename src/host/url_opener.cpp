#include "host/url_opener.h"

namespace tovk::host {

namespace {

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
    if (c != prefix[i])
      return false;
  }
  return true;
}

} // namespace

bool is_openable_url(std::string_view url) {
  std::string_view rest;
  if (starts_with_ascii_nocase(url, "https://"))
    rest = url.substr(8);
  else if (starts_with_ascii_nocase(url, "http://"))
    rest = url.substr(7);
  else
    return false;
  // A launcher must never see something it could read as an option or a second word.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f)
      return false;
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  std::string_view host = authority;
  if (host.starts_with('[')) {
    auto close = host.find(']');
    if (close == std::string_view::npos || close == 1)
      return false;
    return close + 1 == host.size() || host[close + 1] == ':';
  }
  host = host.substr(0, host.find(':'));
  return !host.empty();
}

} // namespace tovk::host
