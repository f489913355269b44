#include "voice/dictation.h"

#include <gtest/gtest.h>

#include "base/os.h"
#include "fakes/clipboard_fake.h"
#include "fakes/command_call.h"
#include "fakes/desktop_fake.h"
#include "fakes/fake_ai_service.h"
#include "fakes/shell_fixture.h"
#include "state/settings.h"
#include "support/base64.h"

namespace tovk::voice {
namespace {

using nlohmann::json;
using Ops = std::vector<std::string>;

class DictationTest : public testing::ShellFixture {
protected:
  // A dictation row of the command table, with `slot` as the dictation screen's.
  fakes::CommandResult call_dictation(DictationSessions &slot, std::string_view name, json args) {
    fakes::CommandScope scope(voice);
    scope.services.voice_delivery = delivery;
    scope.services.dictation = &slot;
    return scope.call(name, std::move(args));
  }
  // A row that asks the AI service at `endpoint`.
  fakes::CommandResult call_ai(std::string_view name, const ai::AiEndpoint &endpoint, json args) {
    fakes::CommandScope scope(voice);
    scope.services.ai.store_name = "settings.json";
    scope.services.ai.endpoint = endpoint;
    return scope.call(name, std::move(args));
  }
  void SetUp() override {
    ShellFixture::SetUp();
    reset_settings_for_tests();
  }
  void TearDown() override {
    reset_settings_for_tests();
    ShellFixture::TearDown();
  }

  std::expected<json, std::string> transcribe(json args) {
    return call_ai("transcribe_audio", ai::AiEndpoint{service.base_url(), &client}, args);
  }
  static std::string clip(std::size_t bytes) { return base64::encode(std::string(bytes, 'a')); }
  void store_key() { open("settings.json").set("groq_api_key", "gsk_voice_key"); }
  void show_bar_setting() { open("settings.json").set("show_tovk_bar", true); }

  VoiceServices voice = app.voice();
  fakes::FakeAiService service;
  ai::HttpClient client{ai::HttpClientOptions{.timeout = std::chrono::seconds(3)}};
  fakes::FakeClipboard clipboard;
  fakes::FakeDesktop desktop;
  std::vector<host::NativeWindow> pasted;
  VoiceDelivery delivery{&clipboard,
                         [this](host::NativeWindow w) -> std::expected<void, std::string> {
                           pasted.push_back(w);
                           return {};
                         }};
};

TEST_F(DictationTest, SendsTheClipAsAMultipartForm) {
  store_key();
  service.script({.status = 200, .body = "  আমি ভাত খাই \n", .content_type = "text/plain"});
  EXPECT_EQ(transcribe({{"audioBase64", " " + clip(1000) + "\n"},
                        {"language", ""},
                        {"prompt", "  earlier words "}}),
            json("আমি ভাত খাই"));
  const auto sent = service.last_request();
  EXPECT_EQ(sent.path, "/openai/v1/audio/transcriptions");
  EXPECT_EQ(sent.header("Authorization"), "Bearer gsk_voice_key");
  std::vector<std::string> parts;
  for (const auto &part : sent.multipart)
    parts.push_back(part.name + "|" + part.filename + "|" + part.content_type + "|" +
                    (part.name == "file" ? std::to_string(part.content.size()) : part.content));
  // The fake service reads the parts back sorted by name.
  EXPECT_EQ(parts, (std::vector<std::string>{
                       "file|audio.webm|audio/webm|1000", "language|||", "model|||whisper-large-v3",
                       "prompt|||  earlier words ", "response_format|||text", "temperature|||0"}));

  // A blank prompt is not sent.
  service.script({.status = 200, .body = "ok", .content_type = "text/plain"});
  EXPECT_EQ(transcribe({{"audioBase64", clip(1200)}, {"language", "bn"}, {"prompt", "   "}}),
            json("ok"));
  for (const auto &part : service.last_request().multipart)
    EXPECT_NE(part.name, "prompt");
}

TEST_F(DictationTest, TranscriptionFailuresHaveTheirOwnTexts) {
  // The key is checked before the clip.
  EXPECT_EQ(transcribe({{"audioBase64", "%%"}, {"language", "bn"}}).error(),
            "Add a Groq API key in Settings to enable voice transcription.");
  store_key();
  EXPECT_EQ(transcribe({{"audioBase64", "abc"}, {"language", "bn"}}).error(),
            "Failed to decode audio: Invalid padding");
  EXPECT_EQ(transcribe({{"audioBase64", clip(999)}, {"language", "bn"}}).error(),
            "Audio clip is too short to transcribe.");
  EXPECT_EQ(service.request_count(), 0u);

  service.script({.status = 200, .body = "\n", .content_type = "text/plain"});
  EXPECT_EQ(transcribe({{"audioBase64", clip(1000)}, {"language", "bn"}}).error(),
            "No speech detected in the audio clip.");
  service.script({.status = 401, .body = "bad key", .content_type = "text/plain"});
  EXPECT_EQ(
      transcribe({{"audioBase64", clip(1000)}, {"language", "bn"}, {"prompt", nullptr}}).error(),
      "Whisper API error (401 Unauthorized): bad key");
  EXPECT_EQ(transcribe({{"audioBase64", clip(1000)}, {"language", 3}}).error(),
            "invalid args `language` for command `transcribe_audio`: invalid type: integer `3`, "
            "expected a string");
}

TEST_F(DictationTest, FloatingDictationOpensASessionForTheAppInFront) {
  std::optional<std::expected<std::uint64_t, std::string>> answer;
  desktop.add_window(0x77);
  desktop.set_foreground(0x77);
  desktop.set_window_process(0x77, 4242);
  start_floating_dictation(voice, desktop, [&](auto result) { answer = std::move(result); });
  EXPECT_EQ(windows.ops_of("tovk-bar"), (Ops{"hide"}));
  clock.advance(FLOATING_DICTATION_DELAY - std::chrono::milliseconds(1));
  EXPECT_FALSE(answer);
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(answer && *answer);
  // The window's process is kept with it, for the check before the paste.
  EXPECT_EQ(sessions.active(), (VoiceSession{ForegroundApp{0x77, 4242}, **answer}));
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"center", "show", "unminimize", "focus"}));
}

// The clicked bar keeps the keyboard until the window manager gives it back to the
// application, which on a busy desktop can come after the first look.
TEST_F(DictationTest, FloatingDictationWaitsForTheAppToComeBackInFront) {
  std::optional<std::expected<std::uint64_t, std::string>> answer;
  desktop.add_window(0x55);
  desktop.set_window_process(0x55, static_cast<long>(os::process_id()));
  desktop.set_foreground(0x55);
  desktop.add_window(0x77);
  desktop.set_window_process(0x77, 4242);
  start_floating_dictation(voice, desktop, [&](auto result) { answer = std::move(result); });
  clock.advance(FLOATING_DICTATION_DELAY + 2 * FLOATING_DICTATION_POLL);
  EXPECT_FALSE(answer);
  desktop.set_foreground(0x77);
  clock.advance(FLOATING_DICTATION_POLL);
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(sessions.active(), (VoiceSession{ForegroundApp{0x77, 4242}, **answer}));
}

TEST_F(DictationTest, AFailedFloatingDictationBringsTheBarBack) {
  show_bar_setting();
  std::optional<std::expected<std::uint64_t, std::string>> answer;
  desktop.set_foreground(std::nullopt);
  start_floating_dictation(voice, desktop, [&](auto result) { answer = std::move(result); });
  clock.advance(FLOATING_DICTATION_LIMIT - std::chrono::milliseconds(1));
  EXPECT_FALSE(answer); // no window in front yet: it waits for one
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error(),
            "Tovra could not identify the app that should receive the voice text.");
  EXPECT_EQ(windows.ops_of("tovk-bar"),
            (Ops{"hide", "set_position 1480,0 physical", "show", "unminimize", "focus"}));
  EXPECT_EQ(sessions.active(), std::nullopt);

  windows.clear_ops();
  answer.reset();
  desktop.set_foreground(0x77);
  windows.fail("show", "voice-input", "no voice window");
  start_floating_dictation(voice, desktop, [&](auto result) { answer = std::move(result); });
  clock.advance(FLOATING_DICTATION_DELAY);
  EXPECT_EQ(answer->error(), "no voice window");
  EXPECT_EQ(windows.ops_of("tovk-bar"),
            (Ops{"hide", "set_position 1480,0 physical", "show", "unminimize", "focus"}));
}

TEST_F(DictationTest, AppendingNeedsTheDictationsOwnNumber) {
  DictationSessions slot;
  const auto append = [&](json args) {
    return call_dictation(slot, "dictation_append_text", args);
  };
  EXPECT_EQ(append({{"sessionId", 4}, {"text", "  \n"}}), json(nullptr));
  EXPECT_EQ(append({{"sessionId", 4}, {"text", "word"}}).error(), "No active dictation session.");
  slot.begin({4, 0x99});
  EXPECT_EQ(append({{"sessionId", 3}, {"text", "word"}}).error(),
            "This dictation chunk belongs to an older session.");
  EXPECT_EQ(append({{"sessionId", 4}, {"text", " word "}}), json(nullptr));
  EXPECT_EQ(clipboard.writes(), (std::vector<std::string>{"word "}));
  EXPECT_EQ(pasted, (std::vector<host::NativeWindow>{0x99}));
  clipboard.fail_writes("busy");
  EXPECT_EQ(append({{"sessionId", 4}, {"text", "more"}}).error(), "busy");
  EXPECT_EQ(pasted.size(), 1u);
}

TEST_F(DictationTest, StoppingHidesTheDictationWindowAndReturnsTheBar) {
  show_bar_setting();
  DictationSessions slot;
  slot.begin({4, 0x99});
  EXPECT_EQ(call_dictation(slot, "stop_dictation", json{{"sessionId", 3}}), json(nullptr));
  EXPECT_EQ(slot.active(), (DictationSession{4, 0x99}));
  EXPECT_EQ(call_dictation(slot, "stop_dictation", json{{"sessionId", 4}}), json(nullptr));
  EXPECT_EQ(slot.active(), std::nullopt);
  EXPECT_EQ(windows.ops_of("dictation-hud"), (Ops{"hide", "hide"}));

  windows.clear_ops();
  windows.fail("hide", "dictation-hud", "hide refused");
  EXPECT_EQ(call_dictation(slot, "stop_dictation", json{{"sessionId", 4}}).error(), "hide refused");
  EXPECT_TRUE(windows.ops_of("tovk-bar").empty());
}

} // namespace
} // namespace tovk::voice
