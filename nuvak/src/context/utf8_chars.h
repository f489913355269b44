#pragma once
// Character boundaries in UTF-8 text that is valid by construction (layout
// texts and our own tables): characters are handled as views, never decoded.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nuvak::chars {

inline bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first character of `s` (empty when `s` is).
inline std::string_view first(std::string_view s) {
  if (s.empty())
    return {};
  std::size_t n = 1;
  while (n < s.size() && is_continuation(s[n]))
    ++n;
  return s.substr(0, n);
}

// The last character of `s` (empty when `s` is).
inline std::string_view last(std::string_view s) {
  if (s.empty())
    return {};
  std::size_t start = s.size() - 1;
  while (start > 0 && is_continuation(s[start]))
    --start;
  return s.substr(start);
}

inline void pop_last(std::string &s) {
  s.resize(s.size() - last(s).size());
}

inline std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    out.push_back(first(s));
    s.remove_prefix(out.back().size());
  }
  return out;
}

} // namespace nuvak::chars
