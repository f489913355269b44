#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "humanize/humanize.h"

namespace tovk::humanize {

struct CleanedSegment {
  std::string text;
  std::uint64_t fix_count = 0;
};

// One unprotected stretch (its own subject: patterns see nothing around it).
// `stretch` must be valid UTF-8.
CleanedSegment clean_text_segment(std::string_view stretch);

// `protected_spans` of a text that is valid UTF-8 already, so it is not checked again.
std::vector<ByteRange> protected_spans_of_valid(std::string_view text, bool with_links);

} // namespace tovk::humanize
