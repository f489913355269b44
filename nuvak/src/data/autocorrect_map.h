#pragma once
// The built-in autocorrect map: a word typed in Roman letters to its corrected spelling in the
// phonetic scheme (transcribed, it gives the Bangla candidate).
#include "utility/string_map.h"

namespace nuvak {

// The embedded JSON text.
std::string_view builtin_autocorrect_json();

// The built-in map, from the rows the build prepared from the JSON text.
StringMap load_autocorrect_map();

} // namespace nuvak
