#include "state/records.h"

#include <gtest/gtest.h>

#include "support/json_read.h"

namespace tovk {
namespace {

nlohmann::json parse(std::string_view text) {
  auto v = json::parse_json_text(text);
  EXPECT_TRUE(v) << text << ": " << v.error();
  return v ? *v : nlohmann::json();
}

HumanizeFinding finding(std::string code) {
  return {std::move(code), "Filler", "en", 1, 5, "It is \"worth\" noting", "Cut it."};
}

TransformResult sample_result() {
  HumanizeReport report{"en", {finding("en.filler")}, {}, 1, 0, 1, true, {}};
  return {"7d0b5c8e-0000-4000-8000-000000000001",
          "Line one\n\"quoted\" \\ back\tslash",
          "আমি বাংলায় লিখি / ok",
          TransformMode::humanize,
          "groq",
          "ide",
          "2025-01-31T09:05:07.120+00:00",
          412,
          report};
}

TEST(TransformMode, NamesAndIndexesFollowTheFixedOrder) {
  for (std::size_t i = 0; i < TRANSFORM_MODE_COUNT; ++i) {
    EXPECT_EQ(transform_mode_index(transform_mode_name(static_cast<TransformMode>(i))), i);
  }
  EXPECT_EQ(transform_mode_name(TransformMode::translate_bn), "translate_bn");
  EXPECT_EQ(transform_mode_index("chat"), 10u);
  EXPECT_EQ(transform_mode_index("Polish"), std::nullopt);
}

TEST(TransformMode, ReadersAcceptNameOrUnitObject) {
  const std::string unknown_tail =
      ", expected one of `prompt_engineer`, `polish`, `humanize`, `formalize`, `informalize`, "
      "`expand`, `contract`, `translate_bn`, `explain`, `email_writer`, `chat`";
  const struct {
    std::string_view json;
    std::optional<TransformMode> mode;
    std::string error;
  } kCases[] = {
      {R"("polish")", TransformMode::polish, ""},
      {R"({"polish":null})", TransformMode::polish, ""},
      {R"("chat")", TransformMode::chat, ""},
      {R"("Polish")", std::nullopt, "unknown variant `Polish`" + unknown_tail},
      {R"(" polish")", std::nullopt, "unknown variant ` polish`" + unknown_tail},
      {R"({"Nope":null})", std::nullopt, "unknown variant `Nope`" + unknown_tail},
      {R"({"polish":1})", std::nullopt, "invalid type: integer `1`, expected unit"},
      {"{}", std::nullopt, "invalid value: map, expected map with a single key"},
      {R"({"polish":null,"expand":null})", std::nullopt,
       "invalid value: map, expected map with a single key"},
      {"3", std::nullopt, "invalid type: integer `3`, expected string or map"},
      {"null", std::nullopt, "invalid type: null, expected string or map"},
  };
  for (const auto &c : kCases) {
    const auto v = parse(c.json);
    const auto by_ref = transform_mode_from_value_ref(v);
    const auto by_value = transform_mode_from_value(nlohmann::json(v));
    EXPECT_EQ(by_ref, by_value) << c.json;
    if (c.mode) {
      ASSERT_TRUE(by_ref) << c.json << ": " << by_ref.error();
      EXPECT_EQ(*by_ref, *c.mode);
    } else {
      ASSERT_FALSE(by_ref) << c.json;
      EXPECT_EQ(by_ref.error(), c.error);
    }
  }
}

TEST(RecordsText, CompactInFieldOrderWithExactEscapes) {
  std::string s;
  write_json_string(s, "q\" b\\ \b\t\n\f\r \x01\x1f / ক é");
  EXPECT_EQ(s, R"("q\" b\\ \b\t\n\f\r \u0001\u001f / ক é")");

  const auto text = write_transform_result_json(sample_result());
  EXPECT_EQ(
      text,
      R"({"id":"7d0b5c8e-0000-4000-8000-000000000001","input_text":"Line one\n\"quoted\" \\ back\tslash","output_text":"আমি বাংলায় লিখি / ok","mode":"humanize","engine_used":"groq","style_used":"ide","timestamp":"2025-01-31T09:05:07.120+00:00","tokens_used":412,"humanize_report":{"language":"en","before":[{"code":"en.filler","category":"Filler","language":"en","line":1,"column":5,"matched_text":"It is \"worth\" noting","suggestion":"Cut it."}],"after":[],"input_issue_count":1,"remaining_issue_count":0,"applied_fix_count":1,"is_clean":true,"remaining_categories":[]}})");

  TransformResult plain = sample_result();
  plain.humanize_report.reset();
  EXPECT_TRUE(
      write_transform_result_json(plain).ends_with(R"("tokens_used":412,"humanize_report":null})"));

  EXPECT_EQ(write_result_payload_json({}),
            R"({"input":"","text":"","mode":"","engine":"","humanize_report":null})");
  std::string cats;
  write_remaining_categories_json(cats, {"Filler", "Hedging"});
  EXPECT_EQ(cats, R"(["Filler","Hedging"])");
}

TEST(RecordsText, ReadsBackWhatItWrites) {
  const auto r = sample_result();
  const auto back = transform_result_from_value(parse(write_transform_result_json(r)));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, r);
  const auto from_value = transform_result_from_value(to_json(r));
  ASSERT_TRUE(from_value) << from_value.error();
  EXPECT_EQ(*from_value, r);
}

TEST(RecordsValue, ObjectsAreSortedByKey) {
  const auto v = to_json(sample_result());
  EXPECT_TRUE(v.dump().starts_with(
      R"({"engine_used":"groq","humanize_report":{"after":[],"applied_fix_count":1,"before":[{"category":"Filler","code":"en.filler","column":5,"language":"en","line":1,)"));
  EXPECT_NE(v.dump().find(R"("mode":"humanize","output_text")"), std::string::npos);
  TransformResult plain = sample_result();
  plain.humanize_report.reset();
  EXPECT_TRUE(to_json(plain)["humanize_report"].is_null());
}

TEST(RecordsRead, TransformResultShapesDefaultsAndErrors) {
  const std::string head =
      R"("id":"a","input_text":"i","output_text":"o","mode":"polish","engine_used":"groq","style_used":"ide")";
  const struct {
    std::string json;
    std::string error; // empty: accepted
  } kCases[] = {
      {"{" + head + R"(,"timestamp":"t"})", ""},
      {"{" + head + R"(,"timestamp":"t","humanize_report":null,"extra":{"x":1}})", ""},
      {"{" + head + "}", "missing field `timestamp`"},
      {R"(["a","i","o","polish","groq","ide","t"])", ""},
      {R"(["a","i","o","polish","groq","ide","t",5])", ""},
      {R"(["a","i","o","polish","groq","ide","t",5,null,1])",
       "invalid length 10, expected fewer elements in array"},
      {R"(["a","i","o","polish","groq","ide"])",
       "invalid length 6, expected struct TransformResult with 9 elements"},
      {"{" + head + R"(,"timestamp":"t","tokens_used":4294967295})", ""},
      {"{" + head + R"(,"timestamp":"t","tokens_used":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {"{" + head + R"(,"timestamp":"t","tokens_used":-1})",
       "invalid value: integer `-1`, expected u32"},
      {"{" + head + R"(,"timestamp":"t","tokens_used":1.5})",
       "invalid type: floating point `1.5`, expected u32"},
      {"{" + head + R"(,"timestamp":7})", "invalid type: integer `7`, expected a string"},
      {R"("x")", "invalid type: string \"x\", expected struct TransformResult"},
      {"{" + head + R"(,"timestamp":"t","humanize_report":5})",
       "invalid type: integer `5`, expected struct HumanizeReport"},
  };
  for (const auto &c : kCases) {
    const auto r = transform_result_from_value(parse(c.json));
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.json << ": " << r.error();
      EXPECT_EQ(r->mode, TransformMode::polish);
      EXPECT_EQ(r->humanize_report, std::nullopt);
    } else {
      ASSERT_FALSE(r) << c.json;
      EXPECT_EQ(r.error(), c.error) << c.json;
    }
  }
  EXPECT_EQ(
      transform_result_from_value(parse(R"(["a","i","o","polish","groq","ide","t"])"))->tokens_used,
      0u);
  EXPECT_EQ(json::parse_json_text(R"({"id":"a","id":"b"})").error(), "duplicate field `id`");
}

TEST(RecordsRead, ReportAndFindingErrors) {
  const struct {
    std::string_view json, error;
  } kCases[] = {
      {R"(["en",[],[],0,0,0,true])",
       "invalid length 7, expected struct HumanizeReport with 8 elements"},
      {R"({"language":"en","before":{},"after":[],"input_issue_count":0,"remaining_issue_count":0,"applied_fix_count":0,"is_clean":true,"remaining_categories":[]})",
       "invalid type: map, expected a sequence"},
      {R"({"language":"en","before":[],"after":[],"input_issue_count":-2,"remaining_issue_count":0,"applied_fix_count":0,"is_clean":true,"remaining_categories":[]})",
       "invalid value: integer `-2`, expected usize"},
      {R"({"language":"en","before":[],"after":[],"input_issue_count":0,"remaining_issue_count":0,"applied_fix_count":0,"is_clean":"yes","remaining_categories":[]})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"language":"en","before":[["c","k","en",1,2,"m"]],"after":[],"input_issue_count":0,"remaining_issue_count":0,"applied_fix_count":0,"is_clean":true,"remaining_categories":[]})",
       "invalid length 6, expected struct HumanizeFinding with 7 elements"},
  };
  for (const auto &c : kCases) {
    const auto r = humanize_report_from_value(parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
  EXPECT_EQ(*humanize_report_from_value(parse("null")), std::nullopt);
  const auto arr =
      humanize_report_from_value(parse(R"(["bn",[["c","k","bn",2,3,"m","s"]],[],1,0,0,true,[]])"));
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ((*arr)->before.at(0).column, 3u);
  const auto findings = humanize_findings_from_value(
      nlohmann::json::array({humanize_finding_to_value(finding("x"))}));
  ASSERT_TRUE(findings);
  EXPECT_EQ(findings->at(0), finding("x"));
}

} // namespace
} // namespace tovk
