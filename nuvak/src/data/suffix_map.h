#pragma once
// The built-in suffix map: Roman suffix (small letters) to the Bangla suffix it adds.
#include "utility/string_map.h"

namespace nuvak {

// The embedded JSON text.
std::string_view builtin_suffix_json();

// The built-in map, from the rows the build prepared from the JSON text.
StringMap load_suffix_map();

} // namespace nuvak
