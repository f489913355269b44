#pragma once
// Reading one embedded JSON map, shared by the suffix and autocorrect loaders.
#include "data/builtin_rows_p.h"
#include "utility/string_map.h"

#include <string_view>

namespace nuvak::detail {

// The embedded file's text; aborts when the file is missing from the binary.
std::string_view embedded_text(std::string_view path);

// Parses `json` as a map of strings; aborts naming `what` when it does not parse.
StringMap parse_builtin_map(std::string_view what, std::string_view json);

// A map of the build-prepared `rows`.
inline StringMap rows_to_map(const TableRows &rows) {
  StringMap map;
  map.reserve(rows.keys.size());
  for (std::size_t i = 0; i < rows.keys.size(); ++i)
    map.emplace(rows.text(rows.keys[i]), rows.text(rows.values[i]));
  return map;
}

} // namespace nuvak::detail
