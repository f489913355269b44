#pragma once
// Character boundaries in UTF-8 text as views (base/utf8.h decides where a character ends).
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"

namespace nuvak::chars {

// The first character of `s` (empty when `s` is).
inline std::string_view first(std::string_view s) {
  return tovk::utf8::first_char(s);
}

// The last character of `s` (empty when `s` is).
inline std::string_view last(std::string_view s) {
  return tovk::utf8::last_char(s);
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
