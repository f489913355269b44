#include "voice/voice_session.h"

#include <gtest/gtest.h>

#include "fakes/command_call.h"
#include "fakes/shell_fixture.h"

namespace tovk::voice {
namespace {

using nlohmann::json;
using Ops = std::vector<std::string>;
using std::chrono::milliseconds;

class VoiceTest : public testing::ShellFixture {
protected:
  // A voice row of the command table, acting on these windows and sessions.
  fakes::CommandResult call_voice(std::string_view name, json args) {
    return fakes::CommandScope(voice).call(name, std::move(args));
  }
  VoiceServices voice = app.voice();
};

TEST_F(VoiceTest, ANewSessionShowsTheWindowAndIsAnnounced90msLater) {
  EXPECT_EQ(open_voice_session(voice, ForegroundApp{0x4200007}), 1u);
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"center", "show", "unminimize", "focus"}));
  EXPECT_EQ(windows.ops_of("main"), (Ops{"minimize"}));
  EXPECT_EQ(sessions.active(), (VoiceSession{ForegroundApp{0x4200007}, 1}));

  clock.advance(milliseconds(89));
  EXPECT_TRUE(events.events().empty());
  clock.advance(milliseconds(1));
  EXPECT_EQ(events.events(),
            (std::vector<fakes::EventRecorder::Event>{
                {"", "voice-session-start", R"({"sessionId":1,"targetLabel":"current app"})"}}));
}

// A session that ends before its announcement (its window closed right after the
// shortcut, or cancelled) is never announced: no screen starts listening for it.
TEST_F(VoiceTest, ASessionEndedBeforeItsAnnouncementIsNeverAnnounced) {
  ASSERT_EQ(open_voice_session(voice, ForegroundApp{7}), 1u);
  clock.advance(milliseconds(30));
  ASSERT_TRUE(cancel_active_voice_session(voice));
  ASSERT_EQ(open_voice_session(voice, ForegroundApp{7}), 2u);
  ASSERT_TRUE(call_voice("cancel_voice_input", {{"sessionId", 2}}));
  ASSERT_EQ(open_voice_session(voice, ForegroundApp{7}), 3u);
  clock.advance(VOICE_ANNOUNCE_DELAY);
  EXPECT_EQ(events.events(),
            (std::vector<fakes::EventRecorder::Event>{
                {"", "voice-session-start", R"({"sessionId":3,"targetLabel":"current app"})"}}));
}

TEST_F(VoiceTest, ARequestDuringASessionKeepsItButUsesUpANumber) {
  ASSERT_EQ(open_voice_session(voice, ForegroundApp{7}), 1u);
  clock.advance(VOICE_ANNOUNCE_DELAY);
  events.clear();
  windows.clear_ops();

  EXPECT_EQ(open_voice_session(voice, ForegroundApp{8}), 1u);
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"center", "show", "unminimize", "focus"}));
  EXPECT_EQ(windows.ops_of("main"), (Ops{"minimize"}));
  clock.advance(VOICE_ANNOUNCE_DELAY);
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(sessions.active(), (VoiceSession{ForegroundApp{7}, 1}));

  sessions.clear(1);
  EXPECT_EQ(open_voice_session(voice, ForegroundApp{8}), 3u);
}

TEST_F(VoiceTest, AFailedOpenTakesNoNumber) {
  windows.fail("show", "voice-input", "show refused");
  EXPECT_EQ(open_voice_session(voice, ForegroundApp{7}).error(), "show refused");
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"center", "show"}));
  windows.fail("show", "voice-input", std::nullopt);

  windows.fail("minimize", "main", "ignored");
  ASSERT_TRUE(windows.destroy("voice-input"));
  EXPECT_EQ(open_voice_session(voice, ForegroundApp{7}).error(),
            "The bilingual voice window is unavailable.");
  ASSERT_TRUE(windows.declare(shell::declared_windows()[2]));
  EXPECT_EQ(open_voice_session(voice, ForegroundApp{7}), 1u);
}

TEST_F(VoiceTest, AFailedAnnouncementIsLoggedAndTheSessionStays) {
  events.fail_with("no pages");
  ASSERT_EQ(open_voice_session(voice, ForegroundApp{7}), 1u);
  clock.advance(VOICE_ANNOUNCE_DELAY);
  EXPECT_TRUE(sessions.active());
}

TEST_F(VoiceTest, OpenVoiceInputChecksItsWindowAndTarget) {
  const struct {
    json args;
    std::string error; // empty: opens
    std::string label;
  } cases[] = {
      {{{"targetWindow", "quick-ask"}, {"targetId", " prompt "}}, "", "Quick Ask"},
      {{{"targetWindow", "main"}, {"targetId", "studio-input"}}, "", "Tovra"},
      {{{"targetWindow", "voice-input"}, {"targetId", "x"}},
       "Voice input must be opened from an active Tovra window."},
      {{{"targetWindow", "nowhere"}, {"targetId", "x"}},
       "Voice input must be opened from an active Tovra window."},
      {{{"targetWindow", "main"}, {"targetId", " \t\u3000"}}, "The target input is missing."},
      {{{"targetWindow", "main"}},
       "invalid args `targetId` for command `open_voice_input`: command open_voice_input missing "
       "required key targetId"},
      {{{"targetWindow", 5}, {"targetId", "x"}},
       "invalid args `targetWindow` for command `open_voice_input`: invalid type: integer `5`, "
       "expected a string"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args.dump());
    sessions.take_any();
    events.clear();
    auto answer = call_voice("open_voice_input", c.args);
    if (!c.error.empty()) {
      EXPECT_EQ(answer.error(), c.error);
      EXPECT_FALSE(sessions.active());
      continue;
    }
    ASSERT_TRUE(answer);
    clock.advance(VOICE_ANNOUNCE_DELAY);
    ASSERT_EQ(events.payloads("voice-session-start").size(), 1u);
    EXPECT_EQ(json::parse(events.payloads("voice-session-start")[0])["targetLabel"], c.label);
  }
}

TEST_F(VoiceTest, OpenVoiceInputKeepsTheFirst80CharactersOfTheTargetId) {
  std::string id;
  for (int i = 0; i < 200; ++i)
    id += "অ";
  ASSERT_TRUE(call_voice("open_voice_input", {{"targetWindow", "main"}, {"targetId", id}}));
  const auto target = std::get<AppWindow>(sessions.active()->target);
  EXPECT_EQ(target.target_id, id.substr(0, 80 * 3));
}

TEST_F(VoiceTest, CancelChecksTheNumberThenClosesAndShowsTheTargetWindow) {
  auto opened = call_voice("open_voice_input", {{"targetWindow", "quick-ask"}, {"targetId", "q"}});
  ASSERT_TRUE(opened);
  const auto n = opened->get<std::uint64_t>();
  EXPECT_EQ(call_voice("cancel_voice_input", {{"sessionId", n + 1}}).error(),
            "This voice preview is no longer the active session.");
  EXPECT_TRUE(sessions.active());
  EXPECT_TRUE(windows.state("voice-input")->visible);

  ASSERT_TRUE(windows.hide("quick-ask"));
  windows.clear_ops();
  EXPECT_EQ(call_voice("cancel_voice_input", {{"sessionId", n}}), json(nullptr));
  EXPECT_FALSE(sessions.active());
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"hide"}));
  EXPECT_EQ(windows.ops_of("quick-ask"), (Ops{"show", "unminimize", "focus"}));

  EXPECT_EQ(call_voice("cancel_voice_input", {{"sessionId", n}}).error(),
            "There is no active voice session.");
  EXPECT_EQ(call_voice("cancel_voice_input", {{"sessionId", -1}}).error(),
            "invalid args `sessionId` for command `cancel_voice_input`: invalid value: integer "
            "`-1`, expected u64");
}

TEST_F(VoiceTest, CancelForAWindowThatIsGoneEndsTheSessionAndSaysSo) {
  auto opened =
      call_voice("open_voice_input", {{"targetWindow", "result-window"}, {"targetId", "r"}});
  ASSERT_TRUE(opened);
  const auto n = opened->get<std::uint64_t>();
  ASSERT_TRUE(windows.destroy("result-window"));
  EXPECT_EQ(call_voice("cancel_voice_input", {{"sessionId", n}}).error(),
            "The target window 'result-window' is unavailable.");
  EXPECT_FALSE(sessions.active());
  EXPECT_FALSE(windows.state("voice-input")->visible);
}

TEST_F(VoiceTest, CancelOfAForegroundSessionLeavesThatApplicationAlone) {
  ASSERT_EQ(open_voice_session(voice, ForegroundApp{7}), 1u);
  windows.clear_ops();
  EXPECT_EQ(call_voice("cancel_voice_input", {{"sessionId", 1}}), json(nullptr));
  EXPECT_EQ(windows.ops(), (Ops{"hide voice-input"}));
}

TEST_F(VoiceTest, ClosingTheVoiceWindowBringsTheBarHomeOnlyWhenSettingsSayTrue) {
  const struct {
    const char *settings;
    bool bar_shown;
  } cases[] = {
      {R"({"show_tovk_bar":true})", true},
      {R"({"show_tovk_bar":"true"})", false},
      {R"({"show_tovk_bar":false})", false},
      {R"({})", false},
  };
  monitors.set_single(1920, 1080, 1.25);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.settings);
    store::reset_stores_for_tests(&clock);
    write_store("settings.json", c.settings);
    windows.place("tovk-bar", {5, 500});
    ASSERT_TRUE(windows.hide("tovk-bar"));
    windows.clear_ops();
    ASSERT_TRUE(close_voice_window(voice));
    EXPECT_EQ(windows.state("tovk-bar")->visible, c.bar_shown);
    EXPECT_EQ(windows.state("tovk-bar")->position,
              (c.bar_shown ? host::Point{1375, 0} : host::Point{5, 500}));
  }

  windows.fail("hide", "voice-input", "hide refused");
  windows.clear_ops();
  EXPECT_EQ(close_voice_window(voice).error(), "hide refused");
  EXPECT_EQ(windows.ops(), (Ops{"hide voice-input"}));
}

TEST(NormalizeVoiceText, TrimsAndCutsByCharacters) {
  std::string long_bangla;
  for (int i = 0; i < 40000; ++i)
    long_bangla += "ক";
  const struct {
    std::string text;
    std::size_t limit;
    std::string want; // empty: the error
  } cases[] = {
      {"  ab  ", 1, "a"},
      {"\u3000\u00a0hello world\n", 8000, "hello world"},
      {long_bangla, 32000, long_bangla.substr(0, 32000 * 3)},
      {" \t\n ", 8000, ""},
      {"", 8000, ""},
  };
  for (const auto &c : cases) {
    auto got = normalize_voice_text(c.text, c.limit);
    if (c.want.empty())
      EXPECT_EQ(got.error(), "There is no voice text to use yet.");
    else
      EXPECT_EQ(got.value(), c.want);
  }
}

TEST(VoiceSessions, TargetAndTakeCheckTheNumber) {
  VoiceSessions s;
  EXPECT_EQ(s.target(1).error(), "There is no active voice session.");
  const auto n = s.take_number();
  s.keep_or_begin(AppWindow{"main", "x"}, n);
  EXPECT_EQ(s.take(n + 1).error(), "This voice preview is no longer the active session.");
  EXPECT_EQ(s.target(n), VoiceTarget(AppWindow{"main", "x"}));
  s.clear(n + 1);
  EXPECT_TRUE(s.active());
  EXPECT_EQ(s.take(n), VoiceTarget(AppWindow{"main", "x"}));
  EXPECT_FALSE(s.active());
}

} // namespace
} // namespace tovk::voice
