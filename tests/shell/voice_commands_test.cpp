// The voice, dictation and speech-browser commands reached through the command table.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/clipboard_fake.h"
#include "fakes/desktop_fake.h"
#include "fakes/shell_fixture.h"
#include "host/processes.h"
#include "shell/page_commands.h"
#include "speech_bridge/bridge.h"
#include "speech_bridge/launcher.h"
#include "voice/commit.h"
#include "voice/dictation.h"
#include "voice/voice_session.h"

namespace tovk {
namespace {

using nlohmann::json;
using Answer = std::expected<host::AnswerValue, std::string>;

// No browser is ever found in these tests, so nothing is launched.
class NoLauncher final : public host::ProcessLauncher {
  std::expected<std::unique_ptr<host::ChildProcess>, std::string>
  do_spawn(const host::SpawnRequest &) override {
    return std::unexpected(std::string("no processes here"));
  }
};

class VoiceCommandsTest : public testing::ShellFixture {
protected:
  void SetUp() override {
    ShellFixture::SetUp();
    services_.voice_delivery.clipboard = &clipboard;
    services_.voice_delivery.paste =
        [this](host::NativeWindow window) -> std::expected<void, std::string> {
      pasted.push_back(window);
      return {};
    };
    services_.dictation = &dictation;
    services_.speech = &speech;
  }
  void TearDown() override {
    speech::stop_speech_browser(speech);
    bridge.shutdown();
    ShellFixture::TearDown();
  }

  // Sends one request and waits a bounded time for its answer.
  Answer send(std::string name, json args = json::object(), std::string window = "voice") {
    auto state = std::make_shared<std::pair<std::mutex, std::vector<Answer>>>();
    answer_command(
        {std::move(window), std::move(name), std::move(args)},
        [state](Answer answer) {
          std::lock_guard lock(state->first);
          state->second.push_back(std::move(answer));
        },
        services_);
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(state->first);
        if (!state->second.empty())
          return state->second.front();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::unexpected(std::string("<no answer>"));
  }

  fakes::FakeClipboard clipboard;
  std::vector<host::NativeWindow> pasted;
  voice::DictationSessions dictation;
  speech::SpeechBridge bridge{"<p>page</p>"};
  NoLauncher launcher;
  speech::SpeechServices speech{bridge,
                                events,
                                launcher,
                                [] { return std::vector<host::BrowserCandidate>{}; },
                                []() -> std::expected<std::filesystem::path, std::string> {
                                  return std::filesystem::temp_directory_path();
                                },
                                std::chrono::milliseconds(300)};
  CommandServices services_{app, {}};
};

std::string args_error(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

std::string missing(std::string_view key, std::string_view command) {
  return args_error(key, command,
                    "command " + std::string(command) + " missing required key " +
                        std::string(key));
}

TEST_F(VoiceCommandsTest, ArgumentErrorsReachThePageWithTheirExactTexts) {
  const struct {
    std::string command;
    json args;
    std::string error;
  } kCases[] = {
      {"commit_voice_text", json::object(), missing("sessionId", "commit_voice_text")},
      {"commit_voice_text", {{"sessionId", 1}}, missing("text", "commit_voice_text")},
      {"commit_voice_text",
       {{"sessionId", 1}, {"text", "x"}},
       missing("language", "commit_voice_text")},
      {"translate_voice_preview", json::object(), missing("text", "translate_voice_preview")},
      {"translate_voice_preview",
       {{"text", "x"}},
       missing("sourceLang", "translate_voice_preview")},
      {"transcribe_audio", json::object(), missing("audioBase64", "transcribe_audio")},
      {"dictation_append_text", {{"text", "x"}}, missing("sessionId", "dictation_append_text")},
      {"dictation_append_text", {{"sessionId", 1}}, missing("text", "dictation_append_text")},
      {"stop_dictation", json::object(), missing("sessionId", "stop_dictation")},
      {"stop_dictation",
       {{"sessionId", "1"}},
       args_error("sessionId", "stop_dictation", "invalid type: string \"1\", expected u64")},
      {"start_web_speech", {{"language", "bangla"}}, missing("sessionId", "start_web_speech")},
      {"start_web_speech", {{"sessionId", 1}}, missing("language", "start_web_speech")},
      {"stop_web_speech",
       {{"sessionId", -1}},
       args_error("sessionId", "stop_web_speech", "invalid value: integer `-1`, expected u64")},
      {"set_web_speech_running", json::object(), missing("running", "set_web_speech_running")},
      {"set_web_speech_running",
       {{"running", 1}},
       args_error("running", "set_web_speech_running",
                  "invalid type: integer `1`, expected a boolean")},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(send(c.command, c.args), std::unexpected(c.error))
        << c.command << " " << c.args.dump();
}

TEST_F(VoiceCommandsTest, EachCommandRoundTripsThroughTheTable) {
  // Without a key or a session the bodies give their own errors back to the page.
  const struct {
    std::string command;
    json args;
    Answer answer;
  } kCases[] = {
      {"commit_voice_text",
       {{"sessionId", 1}, {"text", "hi"}, {"language", "bangla"}},
       std::unexpected(std::string(voice::NO_ACTIVE_SESSION))},
      {"translate_voice_preview",
       {{"text", "hello"}, {"sourceLang", "bangla"}},
       std::unexpected(std::string(voice::ENGLISH_PREVIEW_NEEDS_KEY))},
      {"transcribe_audio",
       {{"audioBase64", "AAAA"}, {"language", "bangla"}},
       std::unexpected(std::string(voice::TRANSCRIPTION_NEEDS_KEY))},
      {"dictation_append_text",
       {{"sessionId", 1}, {"text", "hi"}},
       std::unexpected(std::string(voice::NO_DICTATION))},
      {"start_floating_dictation", json::object(),
       std::unexpected(std::string(voice::NO_TARGET_APP))},
      {"start_web_speech",
       {{"sessionId", 3}, {"language", "bangla"}},
       std::unexpected(std::string(speech::NO_SPEECH_BROWSER))},
      {"stop_web_speech", json::object(), host::AnswerValue(nullptr)},
      {"stop_web_speech", {{"sessionId", nullptr}}, host::AnswerValue(nullptr)},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(send(c.command, c.args), c.answer) << c.command << " " << c.args.dump();

  // The bridge's flags follow the page.
  EXPECT_EQ(send("set_web_speech_running", {{"running", false}}), host::AnswerValue(nullptr));
  EXPECT_FALSE(bridge.running());
  EXPECT_EQ(send("set_web_speech_running", {{"running", true}}), host::AnswerValue(nullptr));
  EXPECT_TRUE(bridge.running());
  EXPECT_FALSE(bridge.clear_pending());
  EXPECT_EQ(send("clear_web_speech"), host::AnswerValue(nullptr));
  EXPECT_TRUE(bridge.clear_pending());
}

// The voice window's page may start listening only for the active session, while the
// window is shown: a start that arrives after a close launches nothing.
TEST_F(VoiceCommandsTest, TheVoiceWindowListensOnlyForItsActiveShownSession) {
  const json start = {{"sessionId", 1}, {"language", "bangla"}};
  EXPECT_EQ(send("start_web_speech", start, "voice-input"),
            Answer(std::unexpected(std::string(voice::NO_ACTIVE_SESSION))));
  auto v = app.voice();
  ASSERT_EQ(voice::open_voice_session(v, voice::ForegroundApp{7}), 1u);
  ASSERT_TRUE(windows.hide("voice-input"));
  EXPECT_EQ(send("start_web_speech", start, "voice-input"),
            Answer(std::unexpected(std::string(voice::VOICE_WINDOW_CLOSED))));
  ASSERT_TRUE(voice::cancel_active_voice_session(v));
  ASSERT_EQ(voice::open_voice_session(v, voice::ForegroundApp{7}), 2u);
  EXPECT_EQ(send("start_web_speech", start, "voice-input"),
            Answer(std::unexpected(std::string(voice::STALE_SESSION))));
  // The active, shown session goes on to the launch (which finds no browser here).
  EXPECT_EQ(send("start_web_speech", {{"sessionId", 2}, {"language", "bangla"}}, "voice-input"),
            Answer(std::unexpected(std::string(speech::NO_SPEECH_BROWSER))));
}

TEST_F(VoiceCommandsTest, DictationTextGoesToTheSessionsWindowUntilItStops) {
  dictation.begin({.id = 4, .hwnd = 77});
  EXPECT_EQ(send("dictation_append_text", {{"sessionId", 3}, {"text", "x"}}),
            std::unexpected(std::string(voice::OLD_DICTATION)));
  EXPECT_EQ(send("dictation_append_text", {{"sessionId", 4}, {"text", "  ami  "}}),
            host::AnswerValue(nullptr));
  EXPECT_EQ(clipboard.text(), "ami ");
  EXPECT_EQ(pasted, std::vector<host::NativeWindow>{77});

  EXPECT_EQ(send("stop_dictation", {{"sessionId", 4}}), host::AnswerValue(nullptr));
  EXPECT_FALSE(dictation.active());
  EXPECT_EQ(send("dictation_append_text", {{"sessionId", 4}, {"text", "x"}}),
            std::unexpected(std::string(voice::NO_DICTATION)));
}

TEST_F(VoiceCommandsTest, FloatingDictationAnswersTheNewSessionOnceTheBarIsAway) {
  fakes::FakeDesktop desktop;
  desktop.set_foreground(host::NativeWindow{91});
  services_.ai.desktop = &desktop;
  std::vector<Answer> answers;
  answer_command(
      {"floating-bar", "start_floating_dictation", json::object()},
      [&answers](Answer answer) { answers.push_back(std::move(answer)); }, services_);
  // The task runs on the runtime; the answer waits for the clock.
  for (int i = 0; i < 500 && answers.empty(); ++i) {
    clock.advance(voice::FLOATING_DICTATION_DELAY);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]) << answers[0].error();
  EXPECT_TRUE(answers[0]->is_number_unsigned());
  EXPECT_TRUE(sessions.active().has_value());
}

} // namespace
} // namespace tovk
