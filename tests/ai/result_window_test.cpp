// The writing shortcut and the result window: placement beside the cursor, the explain
// result, and the shortcut's flow over scripted desktop, clipboard and windows.
#include "ai/result_window.h"
#include "fakes/command_call.h"

#include <gmock/gmock.h>

#include "desktop_fixture.h"

namespace tovk::ai {
namespace {

using ::testing::ElementsAre;
using testing::kEditor;

host::Monitor monitor(int x, int y, int w, int h, double scale) {
  host::Monitor m;
  m.bounds = {x, y, w, h};
  m.work_area = m.bounds;
  m.scale = scale;
  return m;
}

TEST(ResultPlacement, BesideTheCursorFlippedAndKeptOnTheMonitor) {
  const auto plain = monitor(0, 0, 1920, 1080, 1.0);
  const auto hidpi = monitor(0, 0, 2880, 1620, 1.5);
  const auto second = monitor(1920, 0, 1280, 1024, 1.0);
  const auto short_one = monitor(0, 0, 1024, 300, 1.0);
  const struct {
    const char *name;
    host::ScreenPoint cursor;
    double requested;
    std::optional<host::Monitor> on;
    ResultPlacement expected;
  } kCases[] = {
      {"below right", {100, 100}, 520, plain, {{106, 106}, 520}},
      {"raised to the minimum", {100, 100}, 100, plain, {{106, 106}, 330}},
      {"lowered to the maximum", {100, 100}, 900, plain, {{106, 106}, 700}},
      {"flipped left near the right edge", {1500, 100}, 520, plain, {{974, 106}, 520}},
      {"flipped up near the bottom", {100, 1000}, 520, plain, {{106, 474}, 520}},
      {"flipped left and up", {1900, 1070}, 330, plain, {{1374, 734}, 330}},
      {"limited by the monitor's height",
       {10, 10},
       700,
       monitor(0, 0, 800, 600, 1.0),
       {{16, 6}, 588}},
      {"a short monitor keeps the minimum, clamped to its top",
       {10, 200},
       520,
       short_one,
       {{16, 6}, 330}},
      {"scale 1.5 uses the physical size", {100, 100}, 520, hidpi, {{106, 106}, 520}},
      {"scale 1.5 flips with 780 physical pixels", {2200, 900}, 520, hidpi, {{1414, 114}, 520}},
      {"scale 1.5 limits the height in logical pixels",
       {100, 100},
       700,
       monitor(0, 0, 1600, 900, 1.5),
       {{106, 6}, 592}},
      {"a second monitor's own edges", {3100, 500}, 520, second, {{2574, 6}, 520}},
      {"no monitor", {-50, 4000}, 520, std::nullopt, {{-44, 4006}, 520}},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(place_result_window(c.cursor, c.requested, c.on), c.expected) << c.name;
}

TEST(ResultPlacement, SaturatesToThe32BitRange) {
  EXPECT_EQ(saturating_i32(3e10), 2147483647);
  EXPECT_EQ(saturating_i32(-3e10), -2147483647 - 1);
  EXPECT_EQ(saturating_i32(-7.9), -7);
  EXPECT_EQ(saturating_i32(std::nan("")), 0);
}

class ResultWindowTest : public testing::DesktopAiTest {};

TEST_F(ResultWindowTest, ExplainResultOpensTheWindowAndAnnouncesIt) {
  press.set_image("iVBORw0KGgo=");
  press.set_cursor({300, 200});
  windows.clear_ops();
  ASSERT_TRUE(open_explain_result(desktop_services(), "  what is this?\n").has_value());

  EXPECT_EQ(press.result(), (ResultReadyPayload{"what is this?", "", "explain", "", {}}));
  EXPECT_EQ(press.image(), std::nullopt);
  EXPECT_THAT(windows.ops_of(RESULT_WINDOW),
              ElementsAre("hide", "set_size 520x520 logical", "set_position 306,206 physical",
                          "show", "focus"));
  EXPECT_THAT(windows.ops_of(CONTEXTUAL_MENU), ElementsAre("hide"));
  const auto names = [&] {
    std::vector<std::string> out;
    for (const auto &e : events.events())
      out.push_back(e.name + " " + e.payload);
    return out;
  }();
  EXPECT_THAT(names, ElementsAre("result-opened null",
                                 "result-ready {\"input\":\"what is this?\",\"text\":\"\",\"mode\":"
                                 "\"explain\",\"engine\":\"\",\"humanize_report\":null}"));
}

TEST_F(ResultWindowTest, FailuresOfTheExplainResult) {
  auto s = desktop_services();
  // Blank text changes nothing.
  press.update_result([](ResultReadyPayload &r) { r.input = "before"; });
  EXPECT_EQ(open_explain_result(s, " \n\t").error(), NO_SELECTED_TEXT);
  EXPECT_EQ(press.result_input(), "before");

  // A failing window request is the answer; the values are set all the same.
  windows.fail("set_position", std::string(RESULT_WINDOW), "no position");
  EXPECT_EQ(open_explain_result(s, "text").error(), "no position");
  EXPECT_EQ(press.result_input(), "text");
  windows.fail("set_position", std::string(RESULT_WINDOW), std::nullopt);

  events.fail_with("no page");
  EXPECT_EQ(open_explain_result(s, "text").error(), "no page");
  events.fail_with(std::nullopt);

  // Once the window is gone for good.
  ASSERT_TRUE(windows.destroy(RESULT_WINDOW).has_value());
  EXPECT_EQ(fakes::call_ai_command(s, "open_contextual_ask_ai", {{"text", "later"}}).error(),
            RESULT_WINDOW_UNAVAILABLE);
  EXPECT_EQ(press.result_input(), "later");
  EXPECT_EQ(fakes::call_ai_command(s, "close_result_window").value(), nullptr);
  EXPECT_EQ(fakes::call_ai_command(s, "open_contextual_ask_ai", nlohmann::json::object()).error(),
            "invalid args `text` for command `open_contextual_ask_ai`: command "
            "open_contextual_ask_ai missing required key text");
}

TEST_F(ResultWindowTest, ShortcutWithQuickActionsCapturesFastAndRemembersTheTarget) {
  desktop.set_cursor({640, 360});
  copies_on_control_c("chosen words");
  run_selection_hotkey_task(desktop_services(), kEditor);

  EXPECT_EQ(press.cursor(), (host::ScreenPoint{640, 360}));
  EXPECT_EQ(press.captured_text(), "chosen words");
  EXPECT_EQ(press.target(), kEditor);
  EXPECT_EQ(press.result_input(), "chosen words");
  EXPECT_THAT(windows.ops_of(CONTEXTUAL_MENU), ElementsAre("hide", "hide"));
  EXPECT_EQ(windows.state(RESULT_WINDOW)->visible, true);
  EXPECT_EQ(clipboard.text(), "earlier");
}

TEST_F(ResultWindowTest, ShortcutWithoutQuickActionsKeepsTheCapturedTextAndTarget) {
  ASSERT_TRUE(windows.destroy(CONTEXTUAL_MENU).has_value());
  press.keep_capture("older", std::nullopt);
  copies_on_control_c("chosen words");
  run_selection_hotkey_task(desktop_services(), kEditor);
  EXPECT_EQ(press.captured_text(), "older");
  EXPECT_EQ(press.target(), std::nullopt);
  EXPECT_EQ(press.result_input(), "chosen words");
  EXPECT_EQ(windows.state(RESULT_WINDOW)->visible, true);
}

TEST_F(ResultWindowTest, ShortcutThatCapturesNothingOpensNothing) {
  desktop.fail_cursor("elsewhere");
  copies_on_control_c("   ");
  run_selection_hotkey_task(desktop_services(), kEditor);
  EXPECT_EQ(press.cursor(), (host::ScreenPoint{0, 0}));
  EXPECT_EQ(press.captured_text(), "");
  EXPECT_TRUE(windows.ops_of(RESULT_WINDOW).empty());
  EXPECT_TRUE(events.events().empty());
}

} // namespace
} // namespace tovk::ai
