#pragma once
// The records that cross between the native side, the settings store and the
// web interface as JSON. Readers and writers are declared below the types.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "humanize/report.h"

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

// ---- Modes ------------------------------------------------------------------------

inline constexpr std::array<std::string_view, TRANSFORM_MODE_COUNT> TRANSFORM_MODE_NAMES = {
    "prompt_engineer", "polish",       "humanize", "formalize",    "informalize", "expand",
    "contract",        "translate_bn", "explain",  "email_writer", "chat"};

std::string_view transform_mode_name(TransformMode mode);
// The index of a mode name (exact, case-sensitive), or none.
std::optional<std::size_t> transform_mode_index(std::string_view name);

// A mode as a JSON string, or an object with one member whose value is null
// ({"polish":null}). Errors: "unknown variant `x`, expected one of `prompt_engineer`,
// ...", "invalid type: ..., expected unit", "invalid value: map, expected map with a
// single key", "invalid type: ..., expected string or map". The two accept the same
// input; the first may take the value's texts over.
std::expected<TransformMode, std::string> transform_mode_from_value(nlohmann::json &&value);
std::expected<TransformMode, std::string>
transform_mode_from_value_ref(const nlohmann::json &value);

// ---- JSON text form: compact, members in field order ---------------------------------

// A JSON string literal: \" \\ \b \t \n \f \r, \u00XX (lowercase) for other controls,
// everything else (non-ASCII and "/" included) unescaped.
void write_json_string(std::string &out, std::string_view s);
// A JSON array of such string literals.
void write_json_strings(std::string &out, const std::vector<std::string> &list);

std::string write_transform_result_json(const TransformResult &r);
std::string write_result_payload_json(const ResultReadyPayload &p);
// Append the member value(s) inside the writers above: a report (object or null),
// a list of findings, the list of remaining categories.
void write_humanize_report_json(std::string &out, const std::optional<HumanizeReport> &report);
void write_humanize_findings_json(std::string &out, const std::vector<HumanizeFinding> &findings);
void write_remaining_categories_json(std::string &out, const std::vector<std::string> &categories);

// ---- JSON value form: objects sorted by key --------------------------------------------

nlohmann::json humanize_finding_to_value(const HumanizeFinding &f);
nlohmann::json humanize_report_to_value(const HumanizeReport &r);
nlohmann::json to_json(const TransformResult &r);

// ---- Readers: an object or an array of member values; the first error ends the read ----

std::expected<TransformResult, std::string> transform_result_from_value(const nlohmann::json &v);
// null gives none.
std::expected<std::optional<HumanizeReport>, std::string>
humanize_report_from_value(const nlohmann::json &v);
std::expected<HumanizeFinding, std::string> humanize_finding_from_value(const nlohmann::json &v);
std::expected<std::vector<HumanizeFinding>, std::string>
humanize_findings_from_value(const nlohmann::json &v);

} // namespace tovk
