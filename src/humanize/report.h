#pragma once
// What the humanize checker finds and reports. The JSON forms are written and read with
// the records that carry them (state/records.h).
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tovk {

// One of a finding's fixed texts. The checker's own texts are referred to where they stand,
// so that a scan copies none of them; any other text (a stored record's) is held, and shared
// by copies.
class FindingText {
public:
  FindingText() = default;
  FindingText(std::string_view text)
      : held_(std::make_shared<const std::string>(text)), text_(*held_) {}
  FindingText(const std::string &text) : FindingText(std::string_view(text)) {}
  FindingText(const char *text) : FindingText(std::string_view(text)) {}
  // `text` must outlive every copy: the checker's texts, in static storage.
  static FindingText of_static(std::string_view text) {
    FindingText t;
    t.text_ = text;
    return t;
  }

  std::string_view view() const { return text_; }
  operator std::string_view() const { return text_; }

  friend bool operator==(const FindingText &a, const FindingText &b) { return a.text_ == b.text_; }
  friend bool operator==(const FindingText &a, std::string_view b) { return a.text_ == b; }
  friend bool operator==(const FindingText &a, const char *b) { return a.text_ == b; }
  friend std::ostream &operator<<(std::ostream &os, const FindingText &t) { return os << t.text_; }

private:
  std::shared_ptr<const std::string> held_;
  std::string_view text_;
};

struct HumanizeFinding {
  FindingText code;
  FindingText category;
  FindingText language;     // "en", "bn" or "shared"
  std::uint64_t line = 0;   // 1-based
  std::uint64_t column = 0; // 1-based, in Unicode scalar values
  std::string matched_text;
  FindingText suggestion;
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
