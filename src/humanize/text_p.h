#pragma once
// Small text helpers private to the checker.
#include <optional>
#include <string>
#include <string_view>

namespace tovk::humanize {

// Full Unicode lower-case mapping of one word, with the final-sigma rule.
std::string lower_word(std::string_view word);
// The same appended to `out`.
void append_lower_word(std::string &out, std::string_view word);

} // namespace tovk::humanize
