#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace tovk::utf8 {

namespace {

bool is_continuation(unsigned char b) {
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
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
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

std::size_t sequence_length(std::string_view s, std::size_t pos) noexcept {
  const std::size_t length = read_sequence(s, pos).length;
  return length ? length : 1;
}

char32_t decode_next(std::string_view s, std::size_t &pos) noexcept {
  const Sequence seq = read_sequence(s, pos);
  pos += seq.length ? seq.length : 1;
  return seq.scalar;
}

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
