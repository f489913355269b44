#pragma once
// The JSON text parser: one JSON text to a value, with the error texts the web interface
// and the stored files have always seen. Pure; any thread.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovk::json {

using Value = nlohmann::json;
template <class T> using Read = std::expected<T, std::string>;

// The deepest nesting of arrays and objects accepted from outside the process (the speech
// page, the pages' commands, the AI service, a second launch). Deeper values are refused
// before anything is built: copying or writing one out recurses once per level.
inline constexpr int MAX_JSON_DEPTH = 128;

enum class DuplicateKeys {
  refuse,    // "duplicate field `k`": for records and command arguments
  keep_last, // the last member wins: for free-form files such as a store
};

// Parses one JSON text (surrounding white space allowed). Integers without
// fraction or exponent become unsigned (>= 0) or signed values when they fit, else
// floating point. Errors read like "expected value at line 1 column 1" or
// "trailing characters at line 1 column 4"; lines and columns are 1-based bytes.
// Nesting deeper than MAX_JSON_DEPTH fails with "recursion limit exceeded at ...".
Read<Value> parse_json_text(std::string_view text,
                            DuplicateKeys duplicates = DuplicateKeys::refuse);

// Where `text` opens an array or object deeper than `max_depth`: "recursion limit exceeded
// at line L column C" (the bracket that goes too deep); none when it stays within. Looks
// only at brackets outside strings, so it is exact for JSON texts and cheap for the rest.
std::optional<std::string> json_depth_error(std::string_view text, int max_depth = MAX_JSON_DEPTH);

enum class JsonFault { syntax, too_deep };
struct JsonError {
  JsonFault fault = JsonFault::syntax;
  std::string message;
};

// One JSON text from outside the process as J (nlohmann::json, or nlohmann::ordered_json
// to keep the sender's key order), refused when it nests deeper than MAX_JSON_DEPTH.
// Every JSON value that comes from outside and is not read by parse_json_text goes
// through here.
// The whole text is read: a NUL or any other byte after the value is an error.
template <class J> std::expected<J, JsonError> parse_bounded_json(std::string_view text) {
  // nlohmann's reader takes a NUL for the end of the input and would accept what precedes
  // it; a JSON text never holds a raw NUL, not even inside a string.
  if (text.find('\0') != std::string_view::npos)
    return std::unexpected(JsonError{JsonFault::syntax, "The text is not valid JSON."});
  if (auto deep = json_depth_error(text))
    return std::unexpected(JsonError{JsonFault::too_deep, std::move(*deep)});
  J value = J::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded())
    return std::unexpected(JsonError{JsonFault::syntax, "The text is not valid JSON."});
  return value;
}

} // namespace tovk::json
