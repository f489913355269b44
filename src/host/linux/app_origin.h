#pragma once
// The program's own pages: where they come from, how their files are served and what a
// page may send. Pure functions, no toolkit headers, so they are tested without a display.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tovk_embed/embedded.h>

#include "host/ipc.h"

namespace tovk::host::linux_host {

inline constexpr std::string_view kAppScheme = "tovk";
inline constexpr std::string_view kAppOrigin = "tovk://localhost";

// Every page and file is served with this policy: only the embedded origin may supply
// scripts, styles, fonts and connections; no inline script, no eval, no frames, no remote
// anything.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; font-src 'self'; "
    "img-src 'self' data: blob:; media-src 'self' blob: mediastream:; connect-src 'self'; "
    "worker-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-src 'none'; frame-ancestors 'none'; object-src 'none'";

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

// Decodes a page's message {"cmd": name, "args": {...}} ("args" may be absent). Errors are
// texts for the page: the message is not JSON, or has no command name, or args is not an
// object.
std::expected<CommandCall, std::string> decode_command(std::string_view window_label,
                                                       std::string_view message);

// The page's view of an answer: {"ok": value} or {"error": "text"}.
std::string encode_answer(const std::expected<nlohmann::json, std::string> &answer);

} // namespace tovk::host::linux_host
