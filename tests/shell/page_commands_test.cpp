#include "shell/page_commands.h"

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ai/followup.h"
#include "ai/transform.h"
#include "fakes/shell_fixture.h"
#include "state/history.h"
#include "state/settings.h"

namespace tovk {
namespace {

using nlohmann::json;
using Answer = std::expected<json, std::string>;

// Collects the answers of one request, from whichever thread gives them.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Answer> answers;
  std::thread::id thread;

  host::CommandReply reply() {
    return [this](Answer answer) {
      std::lock_guard lock(mutex);
      answers.push_back(std::move(answer));
      thread = std::this_thread::get_id();
      changed.notify_all();
    };
  }
  // The first answer, waiting a bounded time for it.
  Answer wait() {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return !answers.empty(); }))
      return std::unexpected(std::string("<no answer>"));
    return answers.front();
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return answers.size();
  }
};

class DispatcherTest : public testing::ShellFixture {
protected:
  void SetUp() override {
    ShellFixture::SetUp();
    reset_settings_for_tests();
    reset_history_for_tests();
    services_.ai.press = &press_;
  }
  void TearDown() override {
    reset_settings_for_tests();
    reset_history_for_tests();
    ShellFixture::TearDown();
  }

  // Sends one request and gives its (first) answer.
  Answer send(std::string name, json args = json::object(), std::string label = "main") {
    auto answers = std::make_shared<Answers>();
    last_ = answers;
    answer_command({std::move(label), std::move(name), std::move(args)}, answers->reply(),
                   services_);
    return answers->wait();
  }

  WritingPress press_;
  CommandServices services_{app, {}};
  std::shared_ptr<Answers> last_;
};

std::string args_error(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

// The fifty-two commands the pages may call, how each runs, and whether this build has its
// body. A body lands with its row and flips `wired` here, so what is missing stays in view.
struct PageCommand {
  std::string_view name;
  CommandRun run;
  bool wired;
};
constexpr auto kIn = CommandRun::inline_on_loop;
constexpr auto kTask = CommandRun::spawned;
constexpr PageCommand kPageCommands[] = {
    {"get_history", kIn, true},
    {"get_history_summary", kIn, true},
    {"stream_chat", kTask, true},
    {"get_settings", kTask, true},
    {"save_settings", kTask, true},
    {"clear_history", kIn, true},
    {"get_caret_pos", kIn, true},
    {"transform_text", kTask, true},
    {"stop_dictation", kIn, true},
    {"get_result_text", kIn, true},
    {"get_token_usage", kIn, true},
    {"toggle_tovk_bar", kIn, true},
    {"stop_web_speech", kTask, true},
    {"get_result_input", kIn, true},
    {"open_voice_input", kIn, true},
    {"transcribe_audio", kTask, true},
    {"start_web_speech", kTask, true},
    {"clear_web_speech", kIn, true},
    {"get_captured_text", kIn, true},
    {"commit_voice_text", kTask, true},
    {"get_result_payload", kIn, true},
    {"get_captured_image", kIn, true},
    {"report_token_usage", kIn, true},
    {"cancel_voice_input", kIn, true},
    {"delete_history_item", kIn, true},
    {"open_main_dashboard", kIn, true},
    {"close_result_window", kIn, true},
    {"get_default_prompts", kIn, true},
    {"translate_to_bangla", kTask, true},
    {"show_phonetic_popup", kIn, true},
    {"hide_phonetic_popup", kIn, true},
    {"apply_transformation", kTask, true},
    {"stop_global_phonetic", kIn, true},
    {"inject_phonetic_text", kTask, true},
    {"close_contextual_menu", kIn, true},
    {"ask_followup_question", kTask, true},
    {"open_selection_window", kIn, true},
    {"start_global_phonetic", kIn, true},
    {"dictation_append_text", kTask, true},
    {"open_contextual_ask_ai", kIn, true},
    {"close_selection_window", kIn, true},
    {"set_phonetic_candidate", kIn, true},
    {"set_web_speech_running", kIn, true},
    {"execute_contextual_mode", kTask, true},
    {"translate_voice_preview", kTask, true},
    {"start_floating_dictation", kTask, true},
    {"capture_region_and_ask_ai", kTask, true},
    {"ask_result_followup_question", kTask, true},
    {"get_bangla_phonetic_suggestions", kIn, true},
    {"remember_bangla_phonetic_selection", kIn, true},
    {"execute_contextual_mode_with_result", kTask, true},
    {"get_settings_status", kIn, true},
};

TEST(CommandTable, ServesExactlyTheWiredPageCommandsEachRunningWhereItShould) {
  std::set<std::string_view> listed;
  std::vector<std::string_view> missing;
  for (const PageCommand &c : kPageCommands) {
    EXPECT_TRUE(listed.insert(c.name).second) << c.name;
    const CommandRow *row = find_command(c.name);
    EXPECT_EQ(row != nullptr, c.wired) << c.name;
    if (row)
      EXPECT_EQ(row->run, c.run) << c.name;
    else
      missing.push_back(c.name);
  }
  EXPECT_EQ(listed.size(), 52u);
  // The framework's "group:command" rows share the table; the map test checks them.
  for (const CommandRow *row : command_rows()) {
    if (is_framework_command(row->name))
      continue;
    EXPECT_TRUE(listed.contains(row->name)) << "not a page command: " << row->name;
    EXPECT_EQ(find_command(row->name), row) << row->name;
  }
  std::string gap;
  for (std::string_view name : missing)
    gap += " " + std::string(name);
  RecordProperty("not_wired", gap);
}

TEST(CommandTable, NearMissesFindNothing) {
  using namespace std::string_view_literals;
  for (std::string_view name : std::initializer_list<std::string_view>{
           "", "Get_history", "GET_SETTINGS", "get_history ", " get_history", "get_histor",
           "get_historyy", "get_history\0"sv, "execute_contextual_mode_with_resulT",
           "execute_contextual_mode_with_results", "ping"}) {
    EXPECT_EQ(find_command(name), nullptr) << name;
  }
}

TEST_F(DispatcherTest, NamesOutsideTheTableAnswerNotFound) {
  for (std::string name : std::initializer_list<std::string>{"Get_settings", "get_settings ",
                                                             "no_such_command", "ping"}) {
    EXPECT_EQ(send(name), std::unexpected("Command " + name + " not found")) << name;
    EXPECT_EQ(last_->count(), 1u);
  }
}

TEST_F(DispatcherTest, ArgumentErrorsNameKeyCommandAndReason) {
  const struct {
    std::string command;
    json args;
    std::string key;
    std::string reason;
  } kCases[] = {
      {"report_token_usage",
       {{"tokens", 1.5}},
       "tokens",
       "invalid type: floating point `1.5`, expected u32"},
      {"report_token_usage",
       {{"tokens", -1}},
       "tokens",
       "invalid value: integer `-1`, expected u32"},
      {"report_token_usage",
       {{"tokens", 4294967296ull}},
       "tokens",
       "invalid value: integer `4294967296`, expected u32"},
      {"report_token_usage", json::object(), "tokens",
       "command report_token_usage missing required key tokens"},
      {"report_token_usage", json(nullptr), "tokens",
       "command report_token_usage missing required key tokens"},
      {"delete_history_item", {{"id", 7}}, "id", "invalid type: integer `7`, expected a string"},
      // Both keys missing: the first in argument order is reported.
      {"open_voice_input", json::object(), "targetWindow",
       "command open_voice_input missing required key targetWindow"},
      // Spawned bodies read their arguments in the task.
      {"transform_text", json::object(), "payload",
       "command transform_text missing required key payload"},
      {"stream_chat",
       {{"messages", "hi"}},
       "messages",
       "invalid type: string \"hi\", expected a sequence"},
      {"show_phonetic_popup",
       {{"x", 1.5}, {"y", 2}, {"suggestionCount", 1}},
       "x",
       "invalid type: floating point `1.5`, expected i32"},
      {"inject_phonetic_text",
       {{"bangla", "x"}, {"wordLen", -1}, {"addSpace", true}},
       "wordLen",
       "invalid value: integer `-1`, expected usize"},
      {"set_phonetic_candidate",
       {{"word", "ami"}},
       "bangla",
       "command set_phonetic_candidate missing required key bangla"},
  };
  for (const auto &c : kCases) {
    EXPECT_EQ(send(c.command, c.args), std::unexpected(args_error(c.key, c.command, c.reason)))
        << c.command << " " << c.args.dump();
  }
  // Nothing was counted by the refused reports.
  EXPECT_EQ(send("get_token_usage"), json(0));
}

TEST_F(DispatcherTest, AcceptedArgumentsRunTheBodyAndExtraKeysAreIgnored) {
  EXPECT_EQ(send("report_token_usage", {{"tokens", 4294967295u}, {"extra", true}}), json(nullptr));
  EXPECT_EQ(send("get_token_usage"), json(4294967295u));

  add_history_entry(open(SETTINGS_STORE), TransformResult{.id = "x", .input_text = "a"});
  add_history_entry(open(SETTINGS_STORE), TransformResult{.id = "y", .input_text = "b"});
  EXPECT_EQ(send("delete_history_item", {{"id", "x"}, {"foo", 1}}), json(nullptr));
  auto history = send("get_history");
  ASSERT_TRUE(history) << history.error();
  ASSERT_TRUE(history->is_array());
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ((*history)[0]["id"], "y");
  auto summary = send("get_history_summary", {{"recent", 3}});
  ASSERT_TRUE(summary) << summary.error();
  EXPECT_EQ((*summary)["count"], 1);
  EXPECT_EQ((*summary)["recent"][0]["id"], "y");

  EXPECT_EQ(send("clear_history"), json(nullptr));
  EXPECT_EQ(send("get_history"), json::array());
}

TEST_F(DispatcherTest, InlineBodyAnswersOnceBeforeReturningOnTheCallingThread) {
  auto answers = std::make_shared<Answers>();
  answer_command({"main", "get_default_prompts", json::object()}, answers->reply(), services_);
  ASSERT_EQ(answers->count(), 1u);
  EXPECT_EQ(answers->thread, std::this_thread::get_id());
  auto prompts = answers->wait();
  ASSERT_TRUE(prompts) << prompts.error();
  EXPECT_EQ(*prompts, ai::default_prompts_value());
}

TEST_F(DispatcherTest, SpawnedBodiesAnswerOnceFromARuntimeThread) {
  const struct {
    std::string command;
    json args;
    std::string error;
  } kCases[] = {
      {"translate_to_bangla", {{"text", "  "}}, std::string(ai::NO_TEXT_TO_TRANSLATE)},
      // No clipboard among the services: refused before anything is typed.
      {"apply_transformation", {{"text", "done"}}, std::string(ai::NO_CLIPBOARD)},
      {"ask_followup_question", {{"messages", json::array()}}, std::string(ai::NO_GROQ_KEY)},
  };
  for (const auto &c : kCases) {
    EXPECT_EQ(send(c.command, c.args), std::unexpected(c.error)) << c.command;
    EXPECT_NE(last_->thread, std::this_thread::get_id()) << c.command;
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // room for a second answer
    EXPECT_EQ(last_->count(), 1u) << c.command;
  }
}

TEST_F(DispatcherTest, ABodyThatThrowsIsAnsweredWithAnErrorOnce) {
  const CommandRow kRows[] = {
      {"answering", CommandRun::inline_on_loop,
       [](const host::CommandCall &, const CommandServices &) -> CommandAnswer {
         throw std::runtime_error("boom");
       }},
      {"replying_late", CommandRun::inline_on_loop,
       [](const host::CommandCall &, const host::CommandReply &, const CommandServices &) {
         throw std::out_of_range("index 3");
       }},
      // Answered first: the throw after it adds no second answer.
      {"replying_first", CommandRun::inline_on_loop,
       [](const host::CommandCall &, const host::CommandReply &reply, const CommandServices &) {
         reply(host::AnswerValue("done"));
         throw 7;
       }},
  };
  const std::string kAnswers[] = {"Command answering failed unexpectedly: boom",
                                  "Command replying_late failed unexpectedly: index 3", ""};
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    auto answers = std::make_shared<Answers>();
    run_command_row(kRows[i], {"main", std::string(kRows[i].name), json::object()},
                    answers->reply(), services_);
    ASSERT_EQ(answers->count(), 1u) << kRows[i].name;
    if (kAnswers[i].empty())
      EXPECT_EQ(answers->wait(), json("done"));
    else
      EXPECT_EQ(answers->wait(), std::unexpected(kAnswers[i]));
  }
}

TEST_F(DispatcherTest, RecordsReachThePageInTheirWritersMemberOrder) {
  // As the host gets it, before any conversion (get_settings answers from the runtime).
  const auto answer_text = [&](std::string command) {
    auto text = std::make_shared<std::promise<std::string>>();
    auto answered = text->get_future();
    answer_command(
        {"main", std::move(command), json::object()},
        [text](std::expected<host::AnswerValue, std::string> a) {
          text->set_value(a ? a->dump() : "error: " + a.error());
        },
        services_);
    return answered.get();
  };
  // Members in field order (in key order auto_select_delay would come first).
  EXPECT_EQ(answer_text("get_settings"), *get_settings());
  EXPECT_TRUE(
      answer_text("get_settings").starts_with(R"({"profile_name":"Veltrin","groq_api_key")"));
  EXPECT_EQ(answer_text("get_result_payload"),
            R"({"input":"","text":"","mode":"","engine":"","humanize_report":null})");
}

TEST_F(DispatcherTest, SaveSettingsRoundTripsThroughTheTable) {
  json record = json::parse(*get_settings());
  record["profile_name"] = " Rumi ";
  record["theme"] = "Dark";
  EXPECT_EQ(send("save_settings", {{"settings", record}}), json(nullptr));
  auto saved = send("get_settings");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ((*saved)["profile_name"], "Rumi");
  EXPECT_EQ((*saved)["theme"], "auto");
  EXPECT_EQ(send("save_settings"),
            std::unexpected(args_error("settings", "save_settings",
                                       "command save_settings missing required key settings")));
}

TEST_F(DispatcherTest, StreamChatReportsToTheCallingWindowOnly) {
  services_.ai.events = &events;
  const json messages = {{"messages", json::array({{{"role", "user"}, {"content", "hi"}}})}};
  EXPECT_EQ(send("stream_chat", messages, "quick-ask"),
            std::unexpected(std::string(ai::NO_GROQ_KEY)));
  const std::vector<fakes::EventRecorder::Event> expected = {
      {"quick-ask", std::string(ai::CHAT_STREAM_ERROR_EVENT), json(ai::NO_GROQ_KEY).dump()}};
  EXPECT_EQ(events.events(), expected);
}

TEST_F(DispatcherTest, CloseContextualMenuHidesItAndNeverFails) {
  ASSERT_TRUE(windows.show(shell::CONTEXTUAL_MENU_WINDOW));
  EXPECT_EQ(send("close_contextual_menu"), json(nullptr));
  EXPECT_FALSE(windows.is_visible(shell::CONTEXTUAL_MENU_WINDOW));

  windows.fail("hide", std::string(shell::CONTEXTUAL_MENU_WINDOW), "hide failed");
  EXPECT_EQ(send("close_contextual_menu"), json(nullptr));
  windows.fail("hide", std::string(shell::CONTEXTUAL_MENU_WINDOW), std::nullopt);

  ASSERT_TRUE(windows.destroy(shell::CONTEXTUAL_MENU_WINDOW));
  windows.clear_ops();
  EXPECT_EQ(send("close_contextual_menu"), json(nullptr));
  EXPECT_TRUE(windows.ops().empty());
}

TEST_F(DispatcherTest, LastResultReadersBeforeAndAfterAResult) {
  EXPECT_EQ(send("get_result_text"), json(""));
  EXPECT_EQ(send("get_result_input"), json(""));
  EXPECT_EQ(send("get_captured_text"), json(""));
  EXPECT_EQ(send("get_captured_image"), json(nullptr));
  EXPECT_EQ(send("get_result_payload"),
            json::parse(R"({"input":"","text":"","mode":"","engine":"","humanize_report":null})"));

  press_.update_result([](ResultReadyPayload &r) {
    r.text = "নতুন লেখা";
    r.input = "in";
  });
  press_.set_image("iVBORw0KGgo=");
  EXPECT_EQ(send("get_result_text"), json("নতুন লেখা"));
  EXPECT_EQ(send("get_result_input"), json("in"));
  EXPECT_EQ(send("get_captured_image"), json("iVBORw0KGgo="));
  auto payload = send("get_result_payload");
  ASSERT_TRUE(payload) << payload.error();
  EXPECT_EQ((*payload)["text"], "নতুন লেখা");
}

} // namespace
} // namespace tovk
