#include "state/records.h"

#include <fmt/format.h>

#include "support/json_read.h"

namespace tovk {

// ---- Modes ------------------------------------------------------------------------

std::string_view transform_mode_name(TransformMode mode) {
  return TRANSFORM_MODE_NAMES[static_cast<std::size_t>(mode)];
}

std::optional<std::size_t> transform_mode_index(std::string_view name) {
  for (std::size_t i = 0; i < TRANSFORM_MODE_NAMES.size(); ++i)
    if (TRANSFORM_MODE_NAMES[i] == name)
      return i;
  return std::nullopt;
}

namespace {

std::expected<TransformMode, std::string> mode_by_name(std::string_view name) {
  if (auto i = transform_mode_index(name))
    return static_cast<TransformMode>(*i);
  return std::unexpected(json::unknown_variant(name, TRANSFORM_MODE_NAMES));
}

} // namespace

std::expected<TransformMode, std::string> transform_mode_from_value_ref(const nlohmann::json &v) {
  if (v.is_string())
    return mode_by_name(v.get_ref<const std::string &>());
  if (v.is_object()) {
    if (v.size() != 1)
      return std::unexpected(json::invalid_value("map", "map with a single key"));
    auto mode = mode_by_name(v.begin().key());
    if (!mode)
      return mode;
    if (!v.begin().value().is_null())
      return std::unexpected(json::invalid_type(v.begin().value(), "unit"));
    return mode;
  }
  return std::unexpected(json::invalid_type(v, "string or map"));
}

std::expected<TransformMode, std::string> transform_mode_from_value(nlohmann::json &&v) {
  return transform_mode_from_value_ref(v);
}

// ---- JSON text form ------------------------------------------------------------------

void write_json_string(std::string &out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const char *esc = nullptr;
    switch (c) {
    case '"':
      esc = "\\\"";
      break;
    case '\\':
      esc = "\\\\";
      break;
    case '\b':
      esc = "\\b";
      break;
    case '\t':
      esc = "\\t";
      break;
    case '\n':
      esc = "\\n";
      break;
    case '\f':
      esc = "\\f";
      break;
    case '\r':
      esc = "\\r";
      break;
    default:
      if (c >= 0x20)
        continue;
    }
    out.append(s.substr(run, i - run));
    run = i + 1;
    if (esc) {
      out += esc;
    } else {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  out.append(s.substr(run));
  out += '"';
}

namespace {

// Appends `"key":` (the leading comma is the caller's).
void key(std::string &out, std::string_view k) {
  out += '"';
  out += k;
  out += "\":";
}

void write_finding(std::string &out, const HumanizeFinding &f) {
  out += '{';
  key(out, "code");
  write_json_string(out, f.code);
  out += ',';
  key(out, "category");
  write_json_string(out, f.category);
  out += ',';
  key(out, "language");
  write_json_string(out, f.language);
  out += ',';
  key(out, "line");
  out += std::to_string(f.line);
  out += ',';
  key(out, "column");
  out += std::to_string(f.column);
  out += ',';
  key(out, "matched_text");
  write_json_string(out, f.matched_text);
  out += ',';
  key(out, "suggestion");
  write_json_string(out, f.suggestion);
  out += '}';
}

} // namespace

void write_humanize_findings_json(std::string &out, const std::vector<HumanizeFinding> &findings) {
  out += '[';
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (i)
      out += ',';
    write_finding(out, findings[i]);
  }
  out += ']';
}

void write_remaining_categories_json(std::string &out, const std::vector<std::string> &categories) {
  out += '[';
  for (std::size_t i = 0; i < categories.size(); ++i) {
    if (i)
      out += ',';
    write_json_string(out, categories[i]);
  }
  out += ']';
}

void write_humanize_report_json(std::string &out, const std::optional<HumanizeReport> &report) {
  if (!report) {
    out += "null";
    return;
  }
  const HumanizeReport &r = *report;
  out += '{';
  key(out, "language");
  write_json_string(out, r.language);
  out += ',';
  key(out, "before");
  write_humanize_findings_json(out, r.before);
  out += ',';
  key(out, "after");
  write_humanize_findings_json(out, r.after);
  out += ',';
  key(out, "input_issue_count");
  out += std::to_string(r.input_issue_count);
  out += ',';
  key(out, "remaining_issue_count");
  out += std::to_string(r.remaining_issue_count);
  out += ',';
  key(out, "applied_fix_count");
  out += std::to_string(r.applied_fix_count);
  out += ',';
  key(out, "is_clean");
  out += r.is_clean ? "true" : "false";
  out += ',';
  key(out, "remaining_categories");
  write_remaining_categories_json(out, r.remaining_categories);
  out += '}';
}

std::string write_transform_result_json(const TransformResult &r) {
  std::string out;
  out.reserve(256 + r.input_text.size() + r.output_text.size());
  out += '{';
  key(out, "id");
  write_json_string(out, r.id);
  out += ',';
  key(out, "input_text");
  write_json_string(out, r.input_text);
  out += ',';
  key(out, "output_text");
  write_json_string(out, r.output_text);
  out += ',';
  key(out, "mode");
  write_json_string(out, transform_mode_name(r.mode));
  out += ',';
  key(out, "engine_used");
  write_json_string(out, r.engine_used);
  out += ',';
  key(out, "style_used");
  write_json_string(out, r.style_used);
  out += ',';
  key(out, "timestamp");
  write_json_string(out, r.timestamp);
  out += ',';
  key(out, "tokens_used");
  out += std::to_string(r.tokens_used);
  out += ',';
  key(out, "humanize_report");
  write_humanize_report_json(out, r.humanize_report);
  out += '}';
  return out;
}

std::string write_result_payload_json(const ResultReadyPayload &p) {
  std::string out;
  out.reserve(128 + p.input.size() + p.text.size());
  out += '{';
  key(out, "input");
  write_json_string(out, p.input);
  out += ',';
  key(out, "text");
  write_json_string(out, p.text);
  out += ',';
  key(out, "mode");
  write_json_string(out, p.mode);
  out += ',';
  key(out, "engine");
  write_json_string(out, p.engine);
  out += ',';
  key(out, "humanize_report");
  write_humanize_report_json(out, p.humanize_report);
  out += '}';
  return out;
}

// ---- JSON value form -------------------------------------------------------------------

nlohmann::json humanize_finding_to_value(const HumanizeFinding &f) {
  return nlohmann::json{{"code", f.code},
                        {"category", f.category},
                        {"language", f.language},
                        {"line", f.line},
                        {"column", f.column},
                        {"matched_text", f.matched_text},
                        {"suggestion", f.suggestion}};
}

namespace {

nlohmann::json findings_to_value(const std::vector<HumanizeFinding> &findings) {
  auto arr = nlohmann::json::array();
  for (const auto &f : findings)
    arr.push_back(humanize_finding_to_value(f));
  return arr;
}

} // namespace

nlohmann::json humanize_report_to_value(const HumanizeReport &r) {
  return nlohmann::json{{"language", r.language},
                        {"before", findings_to_value(r.before)},
                        {"after", findings_to_value(r.after)},
                        {"input_issue_count", r.input_issue_count},
                        {"remaining_issue_count", r.remaining_issue_count},
                        {"applied_fix_count", r.applied_fix_count},
                        {"is_clean", r.is_clean},
                        {"remaining_categories", r.remaining_categories}};
}

nlohmann::json transform_result_to_value(const TransformResult &r) {
  return nlohmann::json{{"id", r.id},
                        {"input_text", r.input_text},
                        {"output_text", r.output_text},
                        {"mode", transform_mode_name(r.mode)},
                        {"engine_used", r.engine_used},
                        {"style_used", r.style_used},
                        {"timestamp", r.timestamp},
                        {"tokens_used", r.tokens_used},
                        {"humanize_report", r.humanize_report
                                                ? humanize_report_to_value(*r.humanize_report)
                                                : nlohmann::json()}};
}

// ---- Readers -----------------------------------------------------------------------------

std::expected<HumanizeFinding, std::string> humanize_finding_from_value(const nlohmann::json &v) {
  HumanizeFinding f;
  const json::RecordField fields[] = {
      json::field("code", f.code, json::read_string),
      json::field("category", f.category, json::read_string),
      json::field("language", f.language, json::read_string),
      json::field("line", f.line, json::read_usize),
      json::field("column", f.column, json::read_usize),
      json::field("matched_text", f.matched_text, json::read_string),
      json::field("suggestion", f.suggestion, json::read_string),
  };
  if (auto r = json::read_record(v, "HumanizeFinding", fields); !r)
    return std::unexpected(std::move(r.error()));
  return f;
}

std::expected<std::vector<HumanizeFinding>, std::string>
humanize_findings_from_value(const nlohmann::json &v) {
  return json::read_vector<HumanizeFinding>(v, humanize_finding_from_value);
}

std::expected<std::optional<HumanizeReport>, std::string>
humanize_report_from_value(const nlohmann::json &v) {
  if (v.is_null())
    return std::optional<HumanizeReport>{};
  HumanizeReport r;
  auto strings = [](const nlohmann::json &x) {
    return json::read_vector<std::string>(x, json::read_string);
  };
  const json::RecordField fields[] = {
      json::field("language", r.language, json::read_string),
      json::field("before", r.before, humanize_findings_from_value),
      json::field("after", r.after, humanize_findings_from_value),
      json::field("input_issue_count", r.input_issue_count, json::read_usize),
      json::field("remaining_issue_count", r.remaining_issue_count, json::read_usize),
      json::field("applied_fix_count", r.applied_fix_count, json::read_usize),
      json::field("is_clean", r.is_clean, json::read_bool),
      json::field("remaining_categories", r.remaining_categories, strings),
  };
  if (auto res = json::read_record(v, "HumanizeReport", fields); !res)
    return std::unexpected(std::move(res.error()));
  return std::optional<HumanizeReport>{std::move(r)};
}

std::expected<TransformResult, std::string> transform_result_from_value(const nlohmann::json &v) {
  TransformResult t;
  const json::RecordField fields[] = {
      json::field("id", t.id, json::read_string),
      json::field("input_text", t.input_text, json::read_string),
      json::field("output_text", t.output_text, json::read_string),
      json::field("mode", t.mode, transform_mode_from_value_ref),
      json::field("engine_used", t.engine_used, json::read_string),
      json::field("style_used", t.style_used, json::read_string),
      json::field("timestamp", t.timestamp, json::read_string),
      json::field("tokens_used", t.tokens_used, json::read_u32, false),
      json::field("humanize_report", t.humanize_report, humanize_report_from_value, false),
  };
  if (auto r = json::read_record(v, "TransformResult", fields); !r)
    return std::unexpected(std::move(r.error()));
  return t;
}

} // namespace tovk
