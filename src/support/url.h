#pragma once
// Absolute http and https addresses, parsed and serialised as the standard does, plus
// application/x-www-form-urlencoded query pairs. Domains go through the IDNA rules label
// by label: an internationalised or "xn--" label is checked (a malformed one is refused), a
// plain ASCII label is only lower-cased, whatever its neighbours. An internationalised
// domain is serialised as written, so an address keeps the form its writer gave it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovk::url {

struct Url {
  std::string scheme; // "http" or "https"
  std::string username;
  std::string password;
  std::string host;                  // serialised: ASCII domain, dotted IPv4 or "[IPv6]"
  std::string written_host;          // an internationalised domain as written, else empty
  std::optional<std::uint16_t> port; // none when absent or the default
  std::vector<std::string> path;     // segments, percent-encoded
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// None when the text is not a valid http(s) address.
std::optional<Url> parse_url(std::string_view input);
std::string serialize_url(const Url &url);

using FormPairs = std::vector<std::pair<std::string, std::string>>;
// Split at "&" and the first "=", "+" as space, percent-decoded, empty
// pieces skipped; invalid UTF-8 after decoding becomes U+FFFD.
FormPairs parse_form_urlencoded(std::string_view query);
std::string serialize_form_urlencoded(const FormPairs &pairs);

} // namespace tovk::url
