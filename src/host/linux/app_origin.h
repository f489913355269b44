#pragma once
// The program's own pages: where they come from and how their files are served (the
// bridge's wire format and policy are in host/bridge.h). Pure functions, no toolkit headers,
// so they are tested without a display.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tovk_embed/embedded.h>

namespace tovk::host::linux_host {

inline constexpr std::string_view kAppScheme = "tovk";
inline constexpr std::string_view kAppOrigin = "tovk://localhost";

// Whether `uri` is a page or file of the embedded origin (exactly "tovk://localhost",
// then nothing, '/', '?' or '#').
bool is_app_uri(std::string_view uri);

// The address a window with this route loads, e.g. "/#/quick-ask" → "tovk://localhost/#/quick-ask".
std::string app_url(std::string_view route);

struct Asset {
  std::string_view data;
  std::string_view mime_type;
};

// The embedded file for a request path ("/" is "index.html"; query and fragment are not
// part of the path). nullopt when no such file is embedded: the caller answers 404.
std::optional<Asset> find_asset(std::span<const embed::File> files, std::string_view path);

// The MIME type by file extension; "application/octet-stream" when unknown.
std::string_view mime_type_for(std::string_view path);

} // namespace tovk::host::linux_host
