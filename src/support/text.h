#pragma once
// Text helpers over UTF-8 (base/utf8.h decodes): white space, trimming, UTF-16 length.
// Invalid bytes count as U+FFFD one byte at a time.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace tovk::text {

// Unicode White_Space property.
bool is_unicode_space(char32_t c);

// Removes Unicode white space at both ends.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// Length in UTF-16 code units (what the web interface counts).
std::size_t count_utf16_units(std::string_view s);

} // namespace tovk::text
