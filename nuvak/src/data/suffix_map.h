#pragma once
// The built-in suffix map: Roman suffix (small letters) to the Bangla suffix it adds.
#include "utility/string_map.h"

namespace nuvak {

// The embedded JSON text.
std::string_view builtin_suffix_json();

// Parses the embedded map. Broken built-in data is a broken invariant: logs and aborts.
StringMap load_suffix_map();

} // namespace nuvak
