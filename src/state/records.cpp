#include "state/records.h"

#include <tuple>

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

// ---- Each member type's text form, value form and reader ----

void write_value(std::string &out, const std::string &text) {
  write_json_string(out, text);
}

void write_value(std::string &out, const FindingText &text) {
  write_json_string(out, text.view());
}

void write_value(std::string &out, std::uint64_t n) {
  out += std::to_string(n);
}

void write_value(std::string &out, std::uint32_t n) {
  out += std::to_string(n);
}

void write_value(std::string &out, bool flag) {
  out += flag ? "true" : "false";
}

void write_value(std::string &out, TransformMode mode) {
  write_json_string(out, transform_mode_name(mode));
}

void write_value(std::string &out, const std::vector<HumanizeFinding> &findings) {
  write_humanize_findings_json(out, findings);
}

void write_value(std::string &out, const std::vector<std::string> &list) {
  write_json_strings(out, list);
}

void write_value(std::string &out, const std::optional<HumanizeReport> &report) {
  write_humanize_report_json(out, report);
}

template <class T> nlohmann::json to_value(const T &value) {
  return value;
}

nlohmann::json to_value(const FindingText &text) {
  return std::string(text.view());
}

nlohmann::json to_value(TransformMode mode) {
  return transform_mode_name(mode);
}

nlohmann::json to_value(const std::vector<HumanizeFinding> &findings) {
  auto arr = nlohmann::json::array();
  for (const auto &f : findings)
    arr.push_back(humanize_finding_to_value(f));
  return arr;
}

nlohmann::json to_value(const std::optional<HumanizeReport> &report) {
  return report ? humanize_report_to_value(*report) : nlohmann::json();
}

json::Read<FindingText> read_finding_text(const nlohmann::json &v) {
  auto text = json::read_string(v);
  if (!text)
    return std::unexpected(std::move(text.error()));
  return FindingText(*text);
}

json::Read<std::vector<std::string>> read_strings(const nlohmann::json &v) {
  return json::read_vector<std::string>(v, json::read_string);
}

// ---- The member tables ----

// One member of a record: its key, where it lives, how the reader takes it and whether
// the reader needs it. A record is written and read in the order of its table.
template <class Record, class T> struct Member {
  std::string_view key;
  T Record::*member;
  json::Read<T> (*read)(const nlohmann::json &) = nullptr;
  bool required = true;
};

using Finding = HumanizeFinding;
constexpr auto FINDING_MEMBERS = std::tuple{
    Member{"code", &Finding::code, read_finding_text},
    Member{"category", &Finding::category, read_finding_text},
    Member{"language", &Finding::language, read_finding_text},
    Member{"line", &Finding::line, json::read_usize},
    Member{"column", &Finding::column, json::read_usize},
    Member{"matched_text", &Finding::matched_text, json::read_string},
    Member{"suggestion", &Finding::suggestion, read_finding_text},
};

using Report = HumanizeReport;
constexpr auto REPORT_MEMBERS = std::tuple{
    Member{"language", &Report::language, json::read_string},
    Member{"before", &Report::before, humanize_findings_from_value},
    Member{"after", &Report::after, humanize_findings_from_value},
    Member{"input_issue_count", &Report::input_issue_count, json::read_usize},
    Member{"remaining_issue_count", &Report::remaining_issue_count, json::read_usize},
    Member{"applied_fix_count", &Report::applied_fix_count, json::read_usize},
    Member{"is_clean", &Report::is_clean, json::read_bool},
    Member{"remaining_categories", &Report::remaining_categories, read_strings},
};

using Result = TransformResult;
constexpr auto RESULT_MEMBERS = std::tuple{
    Member{"id", &Result::id, json::read_string},
    Member{"input_text", &Result::input_text, json::read_string},
    Member{"output_text", &Result::output_text, json::read_string},
    Member{"mode", &Result::mode, transform_mode_from_value_ref},
    Member{"engine_used", &Result::engine_used, json::read_string},
    Member{"style_used", &Result::style_used, json::read_string},
    Member{"timestamp", &Result::timestamp, json::read_string},
    Member{"tokens_used", &Result::tokens_used, json::read_u32, false},
    Member{"humanize_report", &Result::humanize_report, humanize_report_from_value, false},
};

// Written only.
using Payload = ResultReadyPayload;
constexpr auto PAYLOAD_MEMBERS = std::tuple{
    Member{"input", &Payload::input},
    Member{"text", &Payload::text},
    Member{"mode", &Payload::mode},
    Member{"engine", &Payload::engine},
    Member{"humanize_report", &Payload::humanize_report},
};

// ---- The three forms, from a table ----

template <class Members, class Visit> void for_each_member(const Members &members, Visit &&visit) {
  std::apply([&](const auto &...m) { (visit(m), ...); }, members);
}

// Compact, members in table order.
template <class Record, class Members>
void write_record(std::string &out, const Record &r, const Members &members) {
  out += '{';
  bool first = true;
  for_each_member(members, [&](const auto &m) {
    if (!first)
      out += ',';
    first = false;
    out += '"';
    out += m.key;
    out += "\":";
    write_value(out, r.*m.member);
  });
  out += '}';
}

template <class Record, class Members>
nlohmann::json record_to_value(const Record &r, const Members &members) {
  auto out = nlohmann::json::object();
  for_each_member(members, [&](const auto &m) { out[std::string(m.key)] = to_value(r.*m.member); });
  return out;
}

template <class Record, class Members>
std::expected<Record, std::string> record_from_value(const nlohmann::json &v, std::string_view name,
                                                     const Members &members) {
  Record r;
  const auto fields = std::apply(
      [&](const auto &...m) {
        return std::array{json::field(m.key, r.*m.member, m.read, m.required)...};
      },
      members);
  if (auto res = json::read_record(v, name, fields); !res)
    return std::unexpected(std::move(res.error()));
  return r;
}

} // namespace

void write_humanize_findings_json(std::string &out, const std::vector<HumanizeFinding> &findings) {
  out += '[';
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (i)
      out += ',';
    write_record(out, findings[i], FINDING_MEMBERS);
  }
  out += ']';
}

void write_json_strings(std::string &out, const std::vector<std::string> &list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i)
      out += ',';
    write_json_string(out, list[i]);
  }
  out += ']';
}

void write_remaining_categories_json(std::string &out, const std::vector<std::string> &categories) {
  write_json_strings(out, categories);
}

void write_humanize_report_json(std::string &out, const std::optional<HumanizeReport> &report) {
  if (report)
    write_record(out, *report, REPORT_MEMBERS);
  else
    out += "null";
}

std::string write_transform_result_json(const TransformResult &r) {
  std::string out;
  out.reserve(256 + r.input_text.size() + r.output_text.size());
  write_record(out, r, RESULT_MEMBERS);
  return out;
}

std::string write_result_payload_json(const ResultReadyPayload &p) {
  std::string out;
  out.reserve(128 + p.input.size() + p.text.size());
  write_record(out, p, PAYLOAD_MEMBERS);
  return out;
}

// ---- JSON value form -------------------------------------------------------------------

nlohmann::json humanize_finding_to_value(const HumanizeFinding &f) {
  return record_to_value(f, FINDING_MEMBERS);
}

nlohmann::json humanize_report_to_value(const HumanizeReport &r) {
  return record_to_value(r, REPORT_MEMBERS);
}

nlohmann::json to_json(const TransformResult &r) {
  return record_to_value(r, RESULT_MEMBERS);
}

// ---- Readers -----------------------------------------------------------------------------

std::expected<HumanizeFinding, std::string> humanize_finding_from_value(const nlohmann::json &v) {
  return record_from_value<HumanizeFinding>(v, "HumanizeFinding", FINDING_MEMBERS);
}

std::expected<std::vector<HumanizeFinding>, std::string>
humanize_findings_from_value(const nlohmann::json &v) {
  return json::read_vector<HumanizeFinding>(v, humanize_finding_from_value);
}

std::expected<std::optional<HumanizeReport>, std::string>
humanize_report_from_value(const nlohmann::json &v) {
  if (v.is_null())
    return std::optional<HumanizeReport>{};
  auto r = record_from_value<HumanizeReport>(v, "HumanizeReport", REPORT_MEMBERS);
  if (!r)
    return std::unexpected(std::move(r.error()));
  return std::optional<HumanizeReport>{std::move(*r)};
}

std::expected<TransformResult, std::string> transform_result_from_value(const nlohmann::json &v) {
  return record_from_value<TransformResult>(v, "TransformResult", RESULT_MEMBERS);
}

} // namespace tovk
