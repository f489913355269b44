#pragma once
// The JSON text parser: one JSON text to a value, with the error texts the web interface
// and the stored files have always seen. Pure; any thread.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovk::json {

using Value = nlohmann::json;
template <class T> using Read = std::expected<T, std::string>;

enum class DuplicateKeys {
  refuse,    // "duplicate field `k`": for records and command arguments
  keep_last, // the last member wins: for free-form files such as a store
};

// Parses one JSON text (surrounding white space allowed). Integers without
// fraction or exponent become unsigned (>= 0) or signed values when they fit, else
// floating point. Errors read like "expected value at line 1 column 1" or
// "trailing characters at line 1 column 4"; lines and columns are 1-based bytes.
Read<Value> parse_json_text(std::string_view text,
                            DuplicateKeys duplicates = DuplicateKeys::refuse);

} // namespace tovk::json
