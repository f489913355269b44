#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "humanize/humanize.h"
#include "humanize/regex_p.h"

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

// Calls f for every match of the e-mail address pattern in valid UTF-8 `text`, the matches
// its for_each finds, searched only around each "@".
void for_each_address(std::string_view text, MatchScratch &scratch,
                      const std::function<void(MatchRange)> &f);

} // namespace tovk::humanize
