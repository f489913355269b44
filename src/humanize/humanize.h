#pragma once
// The humanize checker: finds AI-style phrasing by fixed patterns, repairs
// leaked markup and tracking keys, and summarises both in a report. Every
// function is pure, never fails and may be called from any thread at once;
// the patterns are compiled once, on first use.
//
// Texts are UTF-8. A text holding invalid UTF-8 is first read with each
// invalid byte replaced by U+FFFD, and positions and results refer to that
// repaired text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "humanize/report.h"

namespace tovk::humanize {

// "en", "bn" or "mixed" (static storage). Bangla = any character in
// U+0980..U+09FF, Latin = any ASCII letter; neither gives "en".
std::string_view detect_text_language(std::string_view text);

struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0; // exclusive
  bool operator==(const ByteRange &) const = default;
};

// Code, quotations, quoted lines and (with_links) web and e-mail addresses:
// ascending, disjoint, non-touching byte ranges.
std::vector<ByteRange> protected_spans(std::string_view text, bool with_links);

// Findings sorted by line, then column (1-based; columns count Unicode scalar
// values). Nothing inside protected spans is reported.
std::vector<HumanizeFinding> scan_humanize_findings(std::string_view text);

struct FixedText {
  std::string text;
  std::uint64_t applied_fix_count = 0;
};

// Outside code and quotations: drops "utm_*" query keys from web addresses
// (one fix per rewritten address) and deletes leaked tool markup (one fix per
// match). Addresses that do not parse, or lose nothing, stay as written.
FixedText apply_humanize_fixes(std::string_view text);

// The report of one humanize transform; `input_text` is the user's text, not
// the answer.
HumanizeReport build_humanize_report(std::string_view input_text,
                                     std::vector<HumanizeFinding> before,
                                     std::vector<HumanizeFinding> after,
                                     std::uint64_t applied_fix_count);

} // namespace tovk::humanize
