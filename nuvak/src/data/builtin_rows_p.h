#pragma once
// The built-in tables as the build prepares them (tools/tables): texts in one pool, rows of
// offsets and a hash index, read in place at start with nothing to parse.
#include "nuvak/tables.h"

namespace nuvak::detail {

// One function per table, each defined in its generated source.
const TableRows &builtin_suffix_rows();
const TableRows &builtin_autocorrect_rows();
const TableRows &builtin_emoji_english_rows();
const TableRows &builtin_emoji_bangla_rows();

} // namespace nuvak::detail
