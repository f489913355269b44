#pragma once
// The messages of JSON reading: what was found, what was expected ("invalid type: integer
// `5`, expected a string", "missing field `id`", ...) and how numbers and texts are shown
// in them. Pure; any thread.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "support/json_text.h"

namespace tovk::json {

// What was found, as the messages name it: "null", "integer `5`", "integer `-1`",
// "floating point `1.5`", "string \"abc\"", "boolean `true`", "sequence", "map".
std::string describe(const Value &v);

// A double as the messages print it: the shortest text that reads back as the same
// value, in plain decimal (never exponent form), with ".0" added to whole values
// ("2.0", "100000000000000000000.0"); "inf", "-inf" and "NaN" for the others.
std::string format_float(double d);
// The same for a 32-bit value: the shortest text that reads back as the same float
// (0.3f gives "0.3", 2.0f gives "2.0").
std::string format_float32(float f);

// `s` in double quotes, escaped the way the messages always showed texts: \" \\ \n
// \r \t \0, and \u{hex} for other control, non-printing and combining characters.
std::string debug_quote(std::string_view s);

std::string invalid_type(const Value &found, std::string_view expected);
std::string invalid_value(std::string_view found_description, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
// "unknown variant `x`, expected one of `a`, `b`" ("expected `a`" for one name,
// "there are no variants" for none).
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected);

} // namespace tovk::json
