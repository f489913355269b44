#pragma once
// What the humanize checker finds and reports. The JSON forms are written and read with
// the records that carry them (state/records.h).
#include <cstdint>
#include <string>
#include <vector>

namespace tovk {

struct HumanizeFinding {
  std::string code;
  std::string category;
  std::string language;     // "en", "bn" or "shared"
  std::uint64_t line = 0;   // 1-based
  std::uint64_t column = 0; // 1-based, in Unicode scalar values
  std::string matched_text;
  std::string suggestion;
  bool operator==(const HumanizeFinding &) const = default;
};

struct HumanizeReport {
  std::string language; // "en", "bn" or "mixed"
  std::vector<HumanizeFinding> before;
  std::vector<HumanizeFinding> after;
  std::uint64_t input_issue_count = 0;
  std::uint64_t remaining_issue_count = 0;
  std::uint64_t applied_fix_count = 0;
  bool is_clean = true;
  std::vector<std::string> remaining_categories; // distinct, byte order
  bool operator==(const HumanizeReport &) const = default;
};

} // namespace tovk
