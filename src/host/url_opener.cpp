#include "host/url_opener.h"

#include "support/url.h"

namespace tovk::host {

bool is_openable_url(std::string_view url) {
  // A launcher must never see something it could read as an option or a second word.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f)
      return false;
  // The host follows "//" itself: the parser would also take "https:host" and "https:///host".
  const std::string_view rest = url.substr(url.find(':') + 1);
  if (!rest.starts_with("//") || rest.size() < 3 || rest[2] == '/' || rest[2] == '\\')
    return false;
  return url::parse_url(url).has_value();
}

} // namespace tovk::host
