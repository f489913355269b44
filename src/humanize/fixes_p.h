#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tovk::humanize {

struct CleanedSegment {
  std::string text;
  std::uint64_t fix_count = 0;
};

// One unprotected stretch (its own subject: patterns see nothing around it).
// `stretch` must be valid UTF-8.
CleanedSegment clean_text_segment(std::string_view stretch);

} // namespace tovk::humanize
