#pragma once
// Small text helpers private to the checker.
#include <optional>
#include <string>
#include <string_view>

namespace tovk::humanize {

// A copy with every invalid UTF-8 byte replaced by U+FFFD, or nothing when the
// text is already valid (the common case, which costs no copy).
std::optional<std::string> repair_utf8(std::string_view text);

// Full Unicode lower-case mapping of one word, with the final-sigma rule.
std::string lower_word(std::string_view word);

} // namespace tovk::humanize
