// The Quick Actions modes: transform, then paste into the program in front or show the
// answer in the result window, with their notifications and history entries.
#include "ai/contextual.h"
#include "fakes/command_call.h"

#include <gmock/gmock.h>

#include "desktop_fixture.h"

namespace tovk::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Shown = std::vector<std::pair<std::string, std::string>>;
using testing::kEditor;

TEST(ResultHeight, RowsOfTheAnswer) {
  const struct {
    std::string answer;
    std::size_t rows;
  } kCases[] = {
      {"Hello", 1},
      {std::string(65, 'a'), 1},
      {std::string(66, 'a'), 2},
      {[] {
         std::string s;
         for (int i = 0; i < 22; ++i)
           s += "ক"; // 66 bytes
         return s;
       }(),
       2},
      {"a\n\nb", 3},
      {"a\r\nb\r\n", 2},
      {"a\n", 1},
      {"", 1},
      {std::string(130, 'x') + "\n" + std::string(131, 'y'), 5},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(answer_display_rows(c.answer), c.rows) << c.answer;
  EXPECT_EQ(result_window_height("Hello"), 212);
  EXPECT_EQ(result_window_height(std::string(66, 'a')), 234);
  EXPECT_EQ(result_window_height("a\n\nb"), 256);
}

class ContextualTest : public testing::DesktopAiTest {
protected:
  void SetUp() override {
    DesktopAiTest::SetUp();
    press.keep_capture("", kEditor);
  }
  std::size_t history_size() {
    auto h = settings_store().get("history");
    return h && h->is_array() ? h->size() : 0;
  }
};

TEST_F(ContextualTest, PastesTheAnswerIntoTheTargetAndConfirms) {
  store_key();
  service.script(fakes::completion_answer("Better text.", fakes::usage_value(9, 3)));
  auto done = fakes::call_ai_command(desktop_services(), "execute_contextual_mode",
                                     {{"text", " rough text "}, {"mode", "polish"}});
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(*done, nullptr);

  EXPECT_EQ(clipboard.text(), "Better text.");
  EXPECT_THAT(desktop.raised(), ElementsAre(kEditor));
  EXPECT_THAT(keys->entries(),
              ElementsAre("create", "press control", "click v", "release control", "drop"));
  EXPECT_THAT(windows.ops_of(CONTEXTUAL_MENU), ElementsAre("hide"));
  EXPECT_EQ(history_size(), 1u);
  EXPECT_EQ(notifier.shown(), (Shown{{"TOVK ✓", "Applied to app • polish • groq"}}));
  EXPECT_EQ(service.last_request().json()["messages"].back()["content"], " rough text ");
  EXPECT_EQ(session_tokens(), 0u); // counted by the screens, not here
}

TEST_F(ContextualTest, AnUnknownModeNameRunsAsPromptEngineerAndIsQuotedAsGiven) {
  store_key();
  service.script(fakes::completion_answer("Done."));
  ASSERT_TRUE(execute_contextual_mode(desktop_services(), "fix the login", "Polish"));
  EXPECT_EQ(notifier.shown(), (Shown{{"TOVK ✓", "Applied to app • Polish • groq"}}));
  const auto system = service.last_request().json()["messages"][0]["content"].get<std::string>();
  EXPECT_TRUE(system.starts_with("CONTEXT ANCHORING")) << system;
}

TEST_F(ContextualTest, FailuresStopWhereTheyHappen) {
  const struct {
    const char *name;
    std::function<void(ContextualTest &)> arrange;
    std::string error;
    Shown shown;
    bool pasted;
  } kCases[] = {
      {"no key", [](ContextualTest &) {}, std::string(NO_API_KEY),
       Shown{{"TOVK Error", "Transform failed: No API key provided for Groq."}}, false},
      {"no text", [](ContextualTest &t) { t.store_key(); }, std::string(NO_INPUT_TEXT),
       Shown{{"TOVK Error", "Transform failed: No input text provided to transform."}}, false},
      {"clipboard refuses", [](ContextualTest &t) { t.clipboard.fail_writes("clipboard busy"); },
       "clipboard busy", Shown{}, false},
      {"target gone", [](ContextualTest &t) { t.desktop.remove_window(kEditor); },
       std::string(host::kTargetGoneError), Shown{}, false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    keys->clear();
    const std::size_t shown_before = notifier.shown().size();
    service.script(fakes::completion_answer("answer"));
    const std::string text = std::string(c.name) == "no text" ? "  " : "some text";
    auto done = execute_contextual_mode(desktop_services(), text, "polish");
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), c.error);
    const Shown shown = notifier.shown();
    EXPECT_EQ(Shown(shown.begin() + static_cast<long>(shown_before), shown.end()), c.shown);
    EXPECT_EQ(history_size(), 0u);
    const auto log = keys->entries();
    EXPECT_EQ(std::count(log.begin(), log.end(), "click v") > 0, c.pasted);
    clipboard.fail_writes(std::nullopt);
  }
}

// Paste-back into a terminal: its own paste key; where it has none, no key at all, the
// answer left on the clipboard and in the history, and the user told so, never "applied".
TEST_F(ContextualTest, TerminalsGetTheirPasteKeyOrTheAnswerOnTheClipboard) {
  store_key();
  desktop.set_window_class(kEditor, {"gnome-terminal-server", "Gnome-terminal"});
  service.script(fakes::completion_answer("echo better"));
  ASSERT_TRUE(execute_contextual_mode(desktop_services(), "echo rough", "polish"));
  EXPECT_THAT(keys->entries(), ElementsAre("create", "press control", "press shift", "click v",
                                           "release shift", "release control", "drop"));
  EXPECT_EQ(notifier.shown(), (Shown{{"TOVK ✓", "Applied to app • polish • groq"}}));

  desktop.set_window_class(kEditor, {"xterm", "XTerm"});
  keys->clear();
  service.script(fakes::completion_answer("echo kept"));
  auto done = fakes::call_ai_command(desktop_services(), "execute_contextual_mode",
                                     {{"text", "echo rough"}, {"mode", "polish"}});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), NO_PASTE_KEY);
  EXPECT_TRUE(keys->entries().empty());
  EXPECT_EQ(clipboard.text(), "echo kept");
  EXPECT_EQ(history_size(), 2u);
  EXPECT_EQ(notifier.shown().back(),
            (std::pair<std::string, std::string>{NOT_PASTED_TITLE, NO_PASTE_KEY}));

  // A translation for such a terminal is shown in the result window instead.
  desktop.set_caret(kEditor, true);
  service.script(fakes::completion_answer("অনুবাদ"));
  ASSERT_TRUE(execute_contextual_mode_with_result(desktop_services(), "words", "translate_bn"));
  EXPECT_TRUE(keys->entries().empty());
  EXPECT_EQ(press.result_text(), "অনুবাদ");
  EXPECT_EQ(windows.state(RESULT_WINDOW)->visible, true);
}

TEST_F(ContextualTest, WithResultShowsTheAnswerInTheResultWindow) {
  store_key();
  press.set_image("iVBORw0KGgo=");
  service.script(fakes::completion_answer("Line one\n\nLine three"));
  auto done = fakes::call_ai_command(desktop_services(), "execute_contextual_mode_with_result",
                                     {{"text", "source words"}, {"mode", "translate_bn"}});
  ASSERT_TRUE(done) << done.error();

  EXPECT_EQ(
      press.result(),
      (ResultReadyPayload{"source words", "Line one\n\nLine three", "translate_bn", "groq", {}}));
  EXPECT_EQ(press.image(), std::nullopt);
  EXPECT_EQ(history_size(), 1u);
  EXPECT_THAT(notifier.shown(), IsEmpty());
  // 190 + 22 x 3 rows.
  EXPECT_THAT(windows.ops_of(RESULT_WINDOW), ::testing::Contains("set_size 520x330 logical"));
  EXPECT_EQ(events.payloads("result-ready").size(), 1u);
  EXPECT_TRUE(keys->entries().empty()); // no caret: nothing pasted
}

TEST_F(ContextualTest, WithResultPastesATranslationIntoAFieldWithACaret) {
  store_key();
  desktop.set_caret(kEditor, true);
  service.script(fakes::completion_answer("অনুবাদ"));
  ASSERT_TRUE(
      execute_contextual_mode_with_result(desktop_services(), "translation", "translate_bn"));
  EXPECT_EQ(clipboard.text(), "অনুবাদ");
  EXPECT_THAT(keys->entries(),
              ElementsAre("create", "press control", "click v", "release control", "drop"));
  EXPECT_EQ(notifier.shown(), (Shown{{"TOVK ✓", "Translated and applied to field • groq"}}));
  EXPECT_EQ(press.result_text(), "");
  EXPECT_TRUE(windows.ops_of(RESULT_WINDOW).empty());
  EXPECT_EQ(history_size(), 1u);

  // Another mode in the same field opens the window.
  service.script(fakes::completion_answer("Polished"));
  ASSERT_TRUE(execute_contextual_mode_with_result(desktop_services(), "translation", "polish"));
  EXPECT_EQ(press.result_text(), "Polished");
}

TEST_F(ContextualTest, AFieldPasteThatFailsShowsTheTranslationInstead) {
  store_key();
  desktop.set_caret(kEditor, true);
  keys->fail("press control", "no keys");
  service.script(fakes::completion_answer("অনুবাদ"));
  ASSERT_TRUE(
      execute_contextual_mode_with_result(desktop_services(), "translation", "translate_bn"));
  EXPECT_THAT(notifier.shown(), IsEmpty());
  EXPECT_EQ(press.result_text(), "অনুবাদ");
  EXPECT_EQ(windows.state(RESULT_WINDOW)->visible, true);
}

TEST_F(ContextualTest, WithResultFailures) {
  // No key: reported, the reset values stay.
  press.update_result([](ResultReadyPayload &r) { r.text = "old"; });
  auto failed = execute_contextual_mode_with_result(desktop_services(), "x", "polish");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), NO_API_KEY);
  EXPECT_EQ(press.result(), (ResultReadyPayload{"x", "", "polish", "", {}}));
  EXPECT_EQ(notifier.shown(),
            (Shown{{"TOVK Error", "Transform failed: No API key provided for Groq."}}));

  // The result window gone: its error, after the history entry.
  store_key();
  ASSERT_TRUE(windows.destroy(RESULT_WINDOW).has_value());
  service.script(fakes::completion_answer("answer"));
  EXPECT_EQ(execute_contextual_mode_with_result(desktop_services(), "x", "polish").error(),
            RESULT_WINDOW_UNAVAILABLE);
  EXPECT_EQ(history_size(), 1u);
  EXPECT_EQ(fakes::call_ai_command(desktop_services(), "execute_contextual_mode_with_result",
                                   {{"text", "x"}, {"mode", 3}})
                .error(),
            "invalid args `mode` for command `execute_contextual_mode_with_result`: invalid type: "
            "integer `3`, expected a string");
}

} // namespace
} // namespace tovk::ai
