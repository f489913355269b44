#pragma once
// The built-in autocorrect map: a word typed in Roman letters to its corrected spelling in the
// phonetic scheme (transcribed, it gives the Bangla candidate).
#include "utility/string_map.h"

namespace nuvak {

// The embedded JSON text.
std::string_view builtin_autocorrect_json();

// Parses the embedded map. Broken built-in data is a broken invariant: logs and aborts.
StringMap load_autocorrect_map();

} // namespace nuvak
