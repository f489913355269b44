#pragma once
// The records that cross between the native side, the settings store and the
// web interface as JSON. Readers and writers are declared below the types.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovk {

enum class TransformMode : std::uint8_t {
  prompt_engineer,
  polish,
  humanize,
  formalize,
  informalize,
  expand,
  contract,
  translate_bn,
  explain,
  email_writer,
  chat,
};
inline constexpr std::size_t TRANSFORM_MODE_COUNT = 11;

struct HumanizeFinding {
  std::string code;
  std::string category;
  std::string language; // "en", "bn" or "shared"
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

struct TransformResult {
  std::string id;
  std::string input_text;
  std::string output_text;
  TransformMode mode = TransformMode::polish;
  std::string engine_used;
  std::string style_used;
  std::string timestamp;
  std::uint32_t tokens_used = 0;
  std::optional<HumanizeReport> humanize_report;
  bool operator==(const TransformResult &) const = default;
};

struct ResultReadyPayload {
  std::string input;
  std::string text;
  std::string mode; // free text: a mode name or empty
  std::string engine;
  std::optional<HumanizeReport> humanize_report;
  bool operator==(const ResultReadyPayload &) const = default;
};

} // namespace tovk
