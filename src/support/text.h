#pragma once
// UTF-8 helpers. Inputs are assumed valid UTF-8 (they come from JSON strings or
// our own data); invalid bytes decode as U+FFFD one byte at a time, never UB.
#include <cstddef>
#include <string>
#include <string_view>

namespace tovk::text {

// Decodes the scalar at `pos` and advances `pos` past it.
char32_t decode_next(std::string_view s, std::size_t &pos);

// Appends the UTF-8 form of `c` to `out`.
void append_utf8(std::string &out, char32_t c);
std::string to_utf8(std::u32string_view s);
std::u32string to_utf32(std::string_view s);

// Number of Unicode scalar values (what the user sees as characters).
std::size_t count_scalars(std::string_view s);

// The first `n` scalar values of `s` (all of it when shorter).
std::string_view take_scalars(std::string_view s, std::size_t n);

// Byte offset of the scalar with index `n` (or s.size()).
std::size_t scalar_offset(std::string_view s, std::size_t n);

// Unicode White_Space property.
bool is_unicode_space(char32_t c);

// Removes Unicode white space at both ends.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// Length in UTF-16 code units (what the web interface counts).
std::size_t count_utf16_units(std::string_view s);

} // namespace tovk::text
