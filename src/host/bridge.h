#pragma once
// The bridge between a page and the native side, the same on every platform: the message a
// page sends, the answer it gets back and the content policy every page is served with.
// Pure; any thread.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/ipc.h"

namespace tovk::host {

// Every page and file is served with this policy: only the embedded origin may supply
// scripts, styles, fonts and connections; no inline script, no eval, no frames, no remote
// anything.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; font-src 'self'; "
    "img-src 'self' data: blob:; media-src 'self' blob: mediastream:; connect-src 'self'; "
    "worker-src 'self'; manifest-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-src 'none'; frame-ancestors 'none'; object-src 'none'";

// Decodes a page's message {"cmd": name, "args": {...}} ("args" may be absent). Errors are
// texts for the page: the message is not JSON, or has no command name, or args is not an
// object.
std::expected<CommandCall, std::string> decode_command(std::string_view window_label,
                                                       std::string_view message);

// The page's view of an answer: {"ok": value} or {"error": "text"}.
std::string encode_answer(const std::expected<AnswerValue, std::string> &answer);

} // namespace tovk::host
