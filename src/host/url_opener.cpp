#include "host/url_opener.h"

#include "base/utf8.h"
#include "support/text.h"
#include "support/url.h"

namespace tovk::host {
namespace {

// Unicode's White_Space characters and the C0 and C1 controls.
bool is_space_or_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || text::is_unicode_space(c);
}

} // namespace

bool is_openable_url(std::string_view url) {
  // A launcher must never see something it could read as an option or a second word.
  // Text that is not UTF-8 has no one reading: a browser might see another address.
  if (!utf8::is_valid(url))
    return false;
  for (std::size_t pos = 0; pos < url.size();)
    if (is_space_or_control(utf8::decode_next(url, pos)))
      return false;
  // The host follows "//" itself: the parser would also take "https:host" and "https:///host".
  const std::string_view rest = url.substr(url.find(':') + 1);
  if (!rest.starts_with("//") || rest.size() < 3 || rest[2] == '/' || rest[2] == '\\')
    return false;
  return url::parse_url(url).has_value();
}

} // namespace tovk::host
