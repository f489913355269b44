#pragma once
// Reading one embedded JSON map, shared by the suffix and autocorrect loaders.
#include "utility/string_map.h"

#include <string_view>

namespace nuvak::detail {

// The embedded file's text; aborts when the file is missing from the binary.
std::string_view embedded_text(std::string_view path);

// Parses `json` as a map of strings; aborts naming `what` when it does not parse.
StringMap parse_builtin_map(std::string_view what, std::string_view json);

} // namespace nuvak::detail
