#pragma once
// UTF-8, the one decoder every library uses. Any byte that does not start a well-formed
// sequence (a stray continuation byte, a lead byte whose continuation bytes are missing, an
// overlong form, a surrogate, anything above U+10FFFF) is one character of its own that
// decodes as U+FFFD; nothing reads past the end. Pure; any thread.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovk::utf8 {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// Byte length of the well-formed sequence at `pos` (1 for a byte that does not start one).
// `pos` must be inside `s`.
std::size_t sequence_length(std::string_view s, std::size_t pos) noexcept;

// Decodes the scalar at `pos` and advances `pos` past it.
char32_t decode_next(std::string_view s, std::size_t &pos) noexcept;

// Appends the UTF-8 form of `c` (a scalar value) to `out`.
void append(std::string &out, char32_t c);
std::string to_utf8(std::u32string_view s);
std::u32string to_utf32(std::string_view s);

// Whether every byte belongs to a well-formed sequence.
bool is_valid(std::string_view s) noexcept;
// A copy with every byte that starts no well-formed sequence replaced by U+FFFD, or none
// when `s` is valid (the common case, which costs no copy).
std::optional<std::string> repaired(std::string_view s);

// Number of characters (scalar values).
std::size_t count_scalars(std::string_view s) noexcept;
// Byte offset of the character with index `n` (or s.size()).
std::size_t scalar_offset(std::string_view s, std::size_t n) noexcept;
// The first `n` characters of `s` (all of it when shorter).
std::string_view take_scalars(std::string_view s, std::size_t n) noexcept;

// The first and the last character of `s`, as bytes (empty when `s` is).
std::string_view first_char(std::string_view s) noexcept;
std::string_view last_char(std::string_view s) noexcept;

} // namespace tovk::utf8
