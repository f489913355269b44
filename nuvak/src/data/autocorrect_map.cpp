#include "data/autocorrect_map.h"

#include "data/suffix_autocorrect_p.h"
#include "utility/log.h"

#include <nuvak_builtin_data.h>

#include <string>

namespace nuvak {

namespace detail {

std::string_view embedded_text(std::string_view path) {
  const tovk::embed::File *file = tovk::embed::find(nuvak_builtin_data(), path);
  if (!file)
    fatal_error("Built-in engine data is missing: " + std::string(path));
  return file->data;
}

StringMap parse_builtin_map(std::string_view what, std::string_view json) {
  auto map = parse_string_map(json);
  if (!map)
    fatal_error("Built-in " + std::string(what) + " is broken: " + map.error());
  return std::move(*map);
}

} // namespace detail

std::string_view builtin_autocorrect_json() {
  return detail::embedded_text("autocorrect.json");
}

StringMap load_autocorrect_map() {
  return detail::parse_builtin_map("autocorrect map", builtin_autocorrect_json());
}

} // namespace nuvak
