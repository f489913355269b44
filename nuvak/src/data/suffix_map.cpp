#include "data/suffix_map.h"

#include "data/suffix_autocorrect_p.h"

namespace nuvak {

std::string_view builtin_suffix_json() {
  return detail::embedded_text("suffix.json");
}

StringMap load_suffix_map() {
  return detail::parse_builtin_map("suffix map", builtin_suffix_json());
}

} // namespace nuvak
