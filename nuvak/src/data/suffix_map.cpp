#include "data/suffix_map.h"

#include "data/suffix_autocorrect_p.h"

namespace nuvak {

std::string_view builtin_suffix_json() {
  return detail::embedded_text("suffix.json");
}

StringMap load_suffix_map() {
  return detail::rows_to_map(detail::builtin_suffix_rows());
}

} // namespace nuvak
