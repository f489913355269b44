#pragma once
// A map from text to text with lookups by string_view, and its JSON form: one object whose
// members are all strings.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace nuvak {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

using StringMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

// Reads a JSON object of strings. Errors name the fault ("not valid JSON: ...", "not a JSON
// object", "the value of \"x\" is not a string"); a repeated member keeps its last value.
std::expected<StringMap, std::string> parse_string_map(std::string_view json);

} // namespace nuvak
