#include "base/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tovk::utf8 {

using detail::is_continuation;
using detail::read_sequence;
using detail::Sequence;

namespace {

// `v` as read from little-endian bytes.
template <class T> T little_endian(T v) {
  if constexpr (std::endian::native == std::endian::big)
    return std::byteswap(v);
  return v;
}

// Whether the low three bytes of `v`, a lead E0..EF and two continuation bytes already checked,
// are no overlong form or surrogate: E0 needs a second byte of A0 or more, ED one below A0.
bool three_bytes_allowed(std::uint64_t v) {
  const std::uint64_t lead = v & 0x0F, high_second = v & 0x2000;
  return !((lead == 0x0 && high_second == 0) || (lead == 0xD && high_second != 0));
}

// Where the well-formed prefix of `s` from `pos` ends. Runs of ASCII, the bulk of most
// texts, are passed eight bytes at a time.
std::size_t valid_prefix_end(std::string_view s, std::size_t pos) noexcept {
  const std::size_t size = s.size();
  while (pos < size) {
    while (size - pos >= 8) {
      std::uint64_t block;
      std::memcpy(&block, s.data() + pos, 8);
      if ((block & 0x8080808080808080ull) != 0)
        break;
      pos += 8;
    }
    if (pos == size)
      break;
    // The few ASCII bytes before a word of another script (a space) one at a time.
    const auto *p = reinterpret_cast<const unsigned char *>(s.data()) + pos;
    while (p[0] < 0x80) {
      if (++pos == size)
        return pos;
      ++p;
    }
    // Runs of three-byte letters (Bangla, punctuation) are read without their scalar: two at an
    // eight-byte load, then one at a four-byte load while a fourth byte is there.
    while (size - pos >= 8) {
      std::uint64_t two;
      std::memcpy(&two, s.data() + pos, 8);
      two = little_endian(two);
      if ((two & 0xC0C0F0C0C0F0ull) != 0x8080E08080E0ull || !three_bytes_allowed(two) ||
          !three_bytes_allowed(two >> 24))
        break;
      pos += 6;
    }
    while (size - pos >= 4) {
      std::uint32_t word;
      std::memcpy(&word, s.data() + pos, 4);
      word = little_endian(word);
      if ((word & 0xC0C0F0u) != 0x8080E0u || !three_bytes_allowed(word))
        break;
      pos += 3;
    }
    if (pos == size)
      break;
    p = reinterpret_cast<const unsigned char *>(s.data()) + pos;
    if (p[0] < 0x80)
      continue;
    if ((p[0] & 0xF0) == 0xE0 && size - pos >= 3 && is_continuation(p[1]) &&
        is_continuation(p[2]) && (p[0] != 0xE0 || p[1] >= 0xA0) && (p[0] != 0xED || p[1] < 0xA0)) {
      pos += 3;
      continue;
    }
    const std::size_t length = read_sequence(s, pos).length;
    if (length == 0)
      break;
    pos += length;
  }
  return pos;
}

} // namespace

void append(std::string &out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s)
    append(out, c);
  return out;
}

std::u32string to_utf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();)
    out.push_back(decode_next(s, pos));
  return out;
}

bool is_valid(std::string_view s) noexcept {
  return valid_prefix_end(s, 0) == s.size();
}

std::optional<std::string> repaired(std::string_view s) {
  std::size_t pos = valid_prefix_end(s, 0);
  if (pos == s.size())
    return std::nullopt;
  std::string out(s.substr(0, pos));
  out.reserve(s.size() + 8);
  while (pos < s.size()) {
    // A bad byte becomes U+FFFD; the well-formed stretch after it is copied whole.
    append(out, REPLACEMENT);
    ++pos;
    const std::size_t end = valid_prefix_end(s, pos);
    out.append(s, pos, end - pos);
    pos = end;
  }
  return out;
}

std::size_t count_scalars(std::string_view s) noexcept {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < s.size(); ++n)
    pos += sequence_length(s, pos);
  return n;
}

std::size_t scalar_offset(std::string_view s, std::size_t n) noexcept {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < s.size(); ++i)
    pos += sequence_length(s, pos);
  return pos;
}

std::string_view take_scalars(std::string_view s, std::size_t n) noexcept {
  return s.substr(0, scalar_offset(s, n));
}

std::string_view first_char(std::string_view s) noexcept {
  return s.empty() ? s : s.substr(0, sequence_length(s, 0));
}

std::string_view last_char(std::string_view s) noexcept {
  if (s.empty())
    return s;
  // A sequence is at most four bytes: the last one starts at most three bytes back, and
  // only counts when it ends exactly at the end.
  const std::size_t end = s.size();
  for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
    const std::size_t start = end - back;
    if (!is_continuation(static_cast<unsigned char>(s[start]))) {
      if (read_sequence(s, start).length == back)
        return s.substr(start);
      break;
    }
  }
  return s.substr(end - 1);
}

} // namespace tovk::utf8
