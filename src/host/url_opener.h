#pragma once
// Opening a web address in the user's default browser. Only http and https addresses
// are opened; the check is shared here, back-ends only launch. Any thread.
#include <expected>
#include <string>
#include <string_view>

namespace tovk::host {

inline constexpr std::string_view kUrlRefusedError = "Only http and https addresses can be opened.";

// Whether `url` is an absolute http or https address (as parse_url reads it) with a host,
// in valid UTF-8 with no white space (Unicode's, U+00A0 and U+3000 included) or control
// characters (C0 and C1). The scheme's case does not matter. Pure.
bool is_openable_url(std::string_view url);

class UrlOpener {
public:
  virtual ~UrlOpener() = default;

  // Error kUrlRefusedError for any other address (nothing is launched), or the platform's
  // text.
  std::expected<void, std::string> open_url(std::string_view url) {
    if (!is_openable_url(url))
      return std::unexpected(std::string(kUrlRefusedError));
    return do_open_url(url);
  }

protected:
  virtual std::expected<void, std::string> do_open_url(std::string_view url) = 0;
};

} // namespace tovk::host
