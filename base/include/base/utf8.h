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

namespace detail {

inline bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The sequence at `pos`: its length and scalar, or length 0 when it is not well formed.
struct Sequence {
  std::size_t length = 0;
  char32_t scalar = REPLACEMENT;
};

[[gnu::always_inline]] inline Sequence read_sequence(std::string_view s,
                                                     std::size_t pos) noexcept {
  const auto *p = reinterpret_cast<const unsigned char *>(s.data()) + pos;
  const std::size_t left = s.size() - pos;
  const unsigned b0 = p[0];
  if (b0 < 0x80)
    return {1, b0};
  // C0 and C1 could only start overlong forms.
  if (b0 < 0xC2)
    return {};
  if (b0 < 0xE0) {
    if (left < 2 || !is_continuation(p[1]))
      return {};
    return {2, static_cast<char32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F))};
  }
  if (b0 < 0xF0) {
    if (left < 3 || !is_continuation(p[1]) || !is_continuation(p[2]))
      return {};
    const char32_t c = ((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))
      return {};
    return {3, c};
  }
  if (b0 < 0xF8) {
    if (left < 4 || !is_continuation(p[1]) || !is_continuation(p[2]) || !is_continuation(p[3]))
      return {};
    const char32_t c =
        ((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    if (c < 0x10000 || c > 0x10FFFF)
      return {};
    return {4, c};
  }
  return {};
}

} // namespace detail

// Byte length of the well-formed sequence at `pos` (1 for a byte that does not start one).
// `pos` must be inside `s`. Inline, as the decoder below: callers step through texts a
// character at a time.
[[gnu::always_inline]] inline std::size_t sequence_length(std::string_view s,
                                                          std::size_t pos) noexcept {
  const std::size_t length = detail::read_sequence(s, pos).length;
  return length ? length : 1;
}

// Decodes the scalar at `pos` and advances `pos` past it.
[[gnu::always_inline]] inline char32_t decode_next(std::string_view s, std::size_t &pos) noexcept {
  const detail::Sequence seq = detail::read_sequence(s, pos);
  pos += seq.length ? seq.length : 1;
  return seq.scalar;
}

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
