// Transforms, translation and "Use result" against the fake AI service, the fake
// clipboard and keyboards, and a manual clock.
#include "ai/transform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "ai/services_fixture.h"
#include "fakes/command_call.h"
#include "fakes/desktop_fake.h"
#include "fakes/shell_services_fake.h"
#include "fakes/window_host_fake.h"
#include "humanize/humanize.h"

namespace tovk::ai {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::AiServicesTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kKey;
using ::testing::Not;

std::vector<std::string> contents(const json &body) {
  std::vector<std::string> out;
  for (const auto &m : body["messages"])
    out.push_back(m["content"].get<std::string>());
  return out;
}

TEST(TransformPayload, ReadsObjectOrPairWithExactErrors) {
  const struct {
    std::string_view args;
    std::optional<TransformPayload> payload;
    std::string_view error;
  } kCases[] = {
      {R"({"payload":{"inputText":"hi","mode":"polish","extra":1}})",
       TransformPayload{"hi", TransformMode::polish}, ""},
      {R"({"payload":["hi",{"humanize":null}]})", TransformPayload{"hi", TransformMode::humanize},
       ""},
      {R"({"payload":{"inputText":"hi"}})", std::nullopt,
       "invalid args `payload` for command `transform_text`: missing field `mode`"},
      {R"({"payload":["hi"]})", std::nullopt,
       "invalid args `payload` for command `transform_text`: invalid length 1, expected struct "
       "TransformPayload with 2 elements"},
      {R"({"payload":{"inputText":5,"mode":"polish"}})", std::nullopt,
       "invalid args `payload` for command `transform_text`: invalid type: integer `5`, "
       "expected a string"},
      {R"({"payload":{"inputText":"hi","mode":"Polish"}})", std::nullopt,
       "invalid args `payload` for command `transform_text`: unknown variant `Polish`, expected "
       "one of `prompt_engineer`, `polish`, `humanize`, `formalize`, `informalize`, `expand`, "
       "`contract`, `translate_bn`, `explain`, `email_writer`, `chat`"},
      {R"({})", std::nullopt,
       "invalid args `payload` for command `transform_text`: command transform_text missing "
       "required key payload"},
  };
  for (const auto &c : kCases) {
    const json args = json::parse(c.args);
    auto direct = transform_payload_from_value(args.value("payload", json()));
    if (c.payload) {
      ASSERT_TRUE(direct.has_value()) << c.args << ": " << direct.error();
      EXPECT_EQ(*direct, *c.payload);
      continue;
    }
    // Errors are checked through the command entry, which adds the argument wrapping.
    auto r = fakes::call_ai_command(AiServices{}, "transform_text", args);
    ASSERT_FALSE(r.has_value()) << c.args;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(ContextualMode, OnlyTheNineActionsByExactName) {
  const struct {
    std::string_view name;
    TransformMode mode;
  } kCases[] = {
      {"polish", TransformMode::polish},
      {"email_writer", TransformMode::email_writer},
      {"translate_bn", TransformMode::translate_bn},
      {"explain", TransformMode::explain},
      {"Polish", TransformMode::prompt_engineer},
      {"chat", TransformMode::prompt_engineer},
      {"prompt_engineer", TransformMode::prompt_engineer},
      {" polish", TransformMode::prompt_engineer},
      {"", TransformMode::prompt_engineer},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(contextual_mode_from_name(c.name), c.mode) << c.name;
}

using TransformTest = AiServicesTest;

TEST_F(TransformTest, PolishSendsTwoMessagesAndRecordsTheResult) {
  store_key("  " + std::string(kKey) + "\n");
  service.script(fakes::completion_answer("<think>x</think> Polished. ", fakes::usage_value(7, 5)));

  auto r =
      fakes::call_ai_command(services(), "transform_text",
                             json{{"payload", {{"inputText", "  fix me \n"}, {"mode", "polish"}}}});
  ASSERT_TRUE(r.has_value()) << r.error();
  const json &v = *r;
  EXPECT_EQ(v["input_text"], "  fix me \n"); // never trimmed
  EXPECT_EQ(v["output_text"], "Polished.");
  EXPECT_EQ(v["mode"], "polish");
  EXPECT_EQ(v["engine_used"], "groq");
  EXPECT_EQ(v["style_used"], "ide"); // no "prompt_style" stored
  EXPECT_EQ(v["tokens_used"], 12);
  EXPECT_TRUE(v["humanize_report"].is_null());
  EXPECT_TRUE(std::regex_match(v["id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                          "[0-9a-f]{12}")));
  EXPECT_TRUE(std::regex_match(
      v["timestamp"].get<std::string>(),
      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")));

  const auto req = service.last_request();
  EXPECT_EQ(req.header("Authorization"), "Bearer " + std::string(kKey)); // sent trimmed
  const auto body = req.json();
  ASSERT_EQ(body["messages"].size(), 2u);
  EXPECT_EQ(body["messages"][0]["role"], "system");
  EXPECT_EQ(body["messages"][0]["content"],
            system_prompt_for_mode(TransformMode::polish, "ide", {}));
  EXPECT_EQ(body["messages"][1]["content"], "  fix me \n");

  auto history = settings_store().get("history");
  ASSERT_TRUE(history && history->is_array());
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0]["id"], v["id"]);
  EXPECT_EQ(session_tokens(), 12u);
}

TEST_F(TransformTest, HumanizeSendsFindingsAppliesFixesAndReports) {
  store_key();
  settings_store().set("prompt_style", "concise");
  service.script(
      fakes::completion_answer("We dig in. See https://x.org/a?utm_source=n&id=2 for more."));

  const std::string input = "We must delve deeper.";
  auto r = transform_text(services(), {input, TransformMode::humanize});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->output_text, "We dig in. See https://x.org/a?id=2 for more.");
  EXPECT_EQ(r->style_used, "concise"); // the stored style, whatever the mode
  EXPECT_EQ(r->tokens_used, 0u);       // no usage in the answer
  EXPECT_EQ(session_tokens(), 0u);
  ASSERT_TRUE(r->humanize_report.has_value());
  const auto before = humanize::scan_humanize_findings(input);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(*r->humanize_report,
            humanize::build_humanize_report(input, before, {}, /*applied_fix_count=*/1));

  const auto body = service.last_request().json();
  ASSERT_EQ(body["messages"].size(), 3u);
  const auto report = json::parse(body["messages"][1]["content"].get<std::string>());
  EXPECT_EQ(report["type"], "humanize_issue_report");
  EXPECT_EQ(report["findings"].size(), before.size());
  EXPECT_EQ(body["messages"][2]["content"], input);
}

TEST_F(TransformTest, HumanizeWithoutFindingsStillSendsTheFindingsMessage) {
  store_key();
  service.script(fakes::completion_answer("Fine."));
  auto r = transform_text(services(), {"Plain words here.", TransformMode::humanize});
  ASSERT_TRUE(r.has_value()) << r.error();
  const auto body = service.last_request().json();
  ASSERT_EQ(body["messages"].size(), 3u);
  EXPECT_EQ(json::parse(body["messages"][1]["content"].get<std::string>())["findings"],
            json::array());
  EXPECT_TRUE(r->humanize_report->is_clean);
}

TEST_F(TransformTest, StoredCustomPromptsAndStyleChooseTheSystemPrompt) {
  store_key();
  settings_store().set("prompt_style", "general");
  settings_store().set("custom_prompts", json{{"general_anchor", ""},
                                              {"polish", "MY POLISH"},
                                              {"context_anchor", "CTX:"},
                                              {"prompt_engineer_general", "PE"}});
  service.set_fallback(fakes::completion_answer("ok"));
  ASSERT_TRUE(transform_text(services(), {"a", TransformMode::polish}));
  EXPECT_EQ(contents(service.last_request().json())[0], "MY POLISH"); // empty anchor wins
  ASSERT_TRUE(transform_text(services(), {"a", TransformMode::prompt_engineer}));
  EXPECT_EQ(contents(service.last_request().json())[0], "CTX:PE");

  // One member that is not a string empties the whole map: built-in prompts again.
  settings_store().set("custom_prompts", json{{"polish", "MY POLISH"}, {"expand", 3}});
  ASSERT_TRUE(transform_text(services(), {"a", TransformMode::polish}));
  EXPECT_EQ(contents(service.last_request().json())[0],
            system_prompt_for_mode(TransformMode::polish, "general", {}));
}

TEST_F(TransformTest, FailuresSendNothingOrRecordNothing) {
  // Blank input: answered before the store or the service is touched.
  auto blank = transform_text(services(), {" \n\u3000", TransformMode::polish});
  ASSERT_FALSE(blank.has_value());
  EXPECT_EQ(blank.error(), INPUT_TEXT_EMPTY);

  // No key (three spaces count as none): nothing is sent.
  store_key("   ");
  auto no_key = transform_text(services(), {"text", TransformMode::humanize});
  ASSERT_FALSE(no_key.has_value());
  EXPECT_EQ(no_key.error(), NO_API_KEY);
  EXPECT_EQ(service.request_count(), 0u);

  // A failing service: the client's text behind "Groq call failed: ", no history, no tokens.
  store_key();
  fakes::ScriptedResponse busy;
  busy.status = 503;
  busy.body = "overloaded";
  service.script(busy);
  auto failed = transform_text(services(), {"text", TransformMode::polish});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "Groq call failed: Groq API reached but returned error (status 503 "
                            "Service Unavailable): overloaded");
  EXPECT_THAT(failed.error(), Not(HasSubstr(kKey)));
  EXPECT_FALSE(settings_store().has("history"));
  EXPECT_EQ(session_tokens(), 0u);
}

TEST_F(TransformTest, TransformCoreRefusesBlankInputBeforeTheKey) {
  auto r = transform_with_ai({.input_text = "  ", .api_key = "", .mode = TransformMode::polish});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), NO_INPUT_TEXT);
}

TEST_F(TransformTest, TranslationChecksKeyThenTextAndRecordsNothing) {
  auto both_empty = translate_english_to_bangla("", "", services().endpoint);
  ASSERT_FALSE(both_empty.has_value());
  EXPECT_EQ(both_empty.error(), TRANSLATION_NEEDS_KEY);
  auto no_text = translate_english_to_bangla(" ", kKey, services().endpoint);
  ASSERT_FALSE(no_text.has_value());
  EXPECT_EQ(no_text.error(), NO_SPEECH_TO_TRANSLATE);

  // The command refuses a blank text whatever the key.
  auto blank = fakes::call_ai_command(services(), "translate_to_bangla", json{{"text", "  "}});
  ASSERT_FALSE(blank.has_value());
  EXPECT_EQ(blank.error(), NO_TEXT_TO_TRANSLATE);
  auto no_key = fakes::call_ai_command(services(), "translate_to_bangla", json{{"text", "Hello"}});
  ASSERT_FALSE(no_key.has_value());
  EXPECT_EQ(no_key.error(), TRANSLATION_NEEDS_KEY);

  store_key();
  service.script(fakes::completion_answer("হ্যালো", fakes::usage_value(3, 4)));
  auto r = fakes::call_ai_command(services(), "translate_to_bangla", json{{"text", "  Hello \n"}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, json("হ্যালো"));
  EXPECT_THAT(contents(service.last_request().json()),
              ElementsAre(std::string(EN_TO_BN_PROMPT), "Hello"));
  EXPECT_FALSE(settings_store().has("history"));
  EXPECT_EQ(session_tokens(), 0u);
}

// ---- "Use result" ----------------------------------------------------------------------

class ApplyTest : public AiServicesTest {
protected:
  fakes::InlineLoop loop;
  fakes::FakeMonitors monitors;
  fakes::FakeWindowHost windows{loop, monitors};
  fakes::FakeDesktop desktop;
  fakes::FakeNotifier notifier;
  std::optional<std::expected<json, std::string>> answer;

  void apply(std::string_view text) {
    auto s = services();
    s.windows = &windows;
    s.desktop = &desktop;
    s.notifier = &notifier;
    fakes::start_ai_command(s, "apply_transformation", json{{"text", text}},
                            [this](std::expected<json, std::string> r) {
                              ASSERT_FALSE(answer.has_value()) << "answered twice";
                              answer = std::move(r);
                            });
  }
};

TEST_F(ApplyTest, CopiesHidesMainWaitsThenPastes) {
  ASSERT_TRUE(windows.declare({.label = "main"}));
  windows.clear_ops();
  windows.fail("hide", "main", "already hidden"); // a failed hide does not stop the paste
  apply("Result text");

  EXPECT_EQ(clipboard.text(), "Result text");
  EXPECT_THAT(windows.ops(), ElementsAre("hide main"));
  EXPECT_THAT(keys->entries(), ElementsAre("create"));
  clock_.advance(299ms);
  EXPECT_FALSE(answer.has_value());
  EXPECT_THAT(keys->entries(), ElementsAre("create"));
  clock_.advance(1ms);
  ASSERT_TRUE(answer.has_value());
  ASSERT_TRUE(answer->has_value()) << answer->error();
  EXPECT_TRUE((*answer)->is_null());
  EXPECT_THAT(keys->entries(),
              ElementsAre("create", "press control", "click v", "release control", "drop"));
}

TEST_F(ApplyTest, WithoutMainWindowStillPastes) {
  apply("x");
  EXPECT_THAT(windows.ops(), IsEmpty());
  clock_.advance(APPLY_PASTE_DELAY);
  ASSERT_TRUE(answer && answer->has_value());
}

// The paste goes to whatever is in front after the wait: a terminal there gets its own
// key, or, without one, no key, the answer NO_PASTE_KEY and a notification.
TEST_F(ApplyTest, ATerminalInFrontGetsItsOwnPasteKeyOrNone) {
  constexpr host::NativeWindow kTerminal = 0x5c0000e;
  desktop.add_window(kTerminal);
  desktop.set_window_class(kTerminal, {"xfce4-terminal", "Xfce4-terminal"});
  apply("ls -la");
  desktop.set_foreground(kTerminal); // the terminal comes forward once main is hidden
  clock_.advance(APPLY_PASTE_DELAY);
  ASSERT_TRUE(answer && answer->has_value()) << answer->error();
  EXPECT_THAT(keys->entries(), ElementsAre("create", "press control", "press shift", "click v",
                                           "release shift", "release control", "drop"));

  desktop.set_window_class(kTerminal, {"xterm", "XTerm"});
  answer.reset();
  keys->clear();
  apply("ls -la");
  clock_.advance(APPLY_PASTE_DELAY);
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->has_value());
  EXPECT_EQ(answer->error(), NO_PASTE_KEY);
  EXPECT_THAT(keys->entries(), ElementsAre("create", "drop"));
  EXPECT_EQ(clipboard.text(), "ls -la");
  EXPECT_EQ(notifier.shown(), (std::vector<std::pair<std::string, std::string>>{
                                  {std::string(NOT_PASTED_TITLE), std::string(NO_PASTE_KEY)}}));
}

TEST_F(ApplyTest, FailuresAreReportedNeverSuccess) {
  const struct {
    std::string_view failing; // the key event that fails, or "clipboard" / "keyboard"
    std::vector<std::string> entries;
  } kCases[] = {
      {"clipboard", {}},
      {"keyboard", {}},
      {"press control", {"create", "press control failed", "drop"}},
      // Control is released even when V fails; the V click's error is the answer.
      {"click v", {"create", "press control", "click v failed", "release control", "drop"}},
      {"release control",
       {"create", "press control", "click v", "release control failed", "release control", "drop"}},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.failing);
    answer.reset();
    keys->clear();
    clipboard.fail_writes(std::nullopt);
    keys->fail_creation(std::nullopt);
    if (c.failing == "clipboard")
      clipboard.fail_writes("The clipboard is held by another program.");
    else if (c.failing == "keyboard")
      keys->fail_creation("No synthetic input on this display.");
    else
      keys->fail(std::string(c.failing), "XTest refused " + std::string(c.failing));

    apply("text");
    clock_.advance(APPLY_PASTE_DELAY);
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(answer->has_value());
    if (c.failing == "clipboard")
      EXPECT_EQ(answer->error(), "The clipboard is held by another program.");
    else if (c.failing == "keyboard")
      EXPECT_EQ(answer->error(), "No synthetic input on this display.");
    else
      EXPECT_EQ(answer->error(), "XTest refused " + std::string(c.failing));
    EXPECT_EQ(keys->entries(), c.entries);
  }
}

TEST_F(ApplyTest, RefusesANonStringText) {
  auto s = services();
  std::optional<std::expected<json, std::string>> r;
  fakes::start_ai_command(s, "apply_transformation", json{{"text", 5}},
                          [&](std::expected<json, std::string> a) { r = std::move(a); });
  ASSERT_TRUE(r && !r->has_value());
  EXPECT_EQ(r->error(), "invalid args `text` for command `apply_transformation`: invalid type: "
                        "integer `5`, expected a string");
  EXPECT_THAT(clipboard.writes(), IsEmpty());
}

} // namespace
} // namespace tovk::ai
