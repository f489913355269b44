#include "voice/commit.h"

#include <map>

#include <gtest/gtest.h>

#include "fakes/clipboard_fake.h"
#include "fakes/command_call.h"
#include "fakes/fake_ai_service.h"
#include "fakes/shell_fixture.h"
#include "state/settings.h"

namespace tovk::voice {
namespace {

using nlohmann::json;
using Ops = std::vector<std::string>;

class CommitTest : public testing::ShellFixture {
protected:
  // A voice row of the command table, acting on these fakes.
  fakes::CommandResult call_voice(std::string_view name, json args) {
    fakes::CommandScope scope(voice);
    scope.services.voice_delivery = delivery;
    return scope.call(name, std::move(args));
  }
  // A voice row that asks the AI service at `endpoint`.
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

  std::uint64_t begin(VoiceTarget target) {
    auto id = open_voice_session(voice, std::move(target));
    EXPECT_TRUE(id);
    clock.advance(VOICE_ANNOUNCE_DELAY);
    events.clear();
    windows.clear_ops();
    return *id;
  }
  std::expected<json, std::string> commit(std::uint64_t id, std::string_view text,
                                          std::string_view language = "bangla") {
    return call_voice("commit_voice_text",
                      json{{"sessionId", id}, {"text", text}, {"language", language}});
  }

  VoiceServices voice = app.voice();
  fakes::FakeClipboard clipboard;
  std::vector<host::NativeWindow> pasted;
  std::optional<std::string> paste_error;
  VoiceDelivery delivery{&clipboard,
                         [this](host::NativeWindow w) -> std::expected<void, std::string> {
                           if (paste_error)
                             return std::unexpected(*paste_error);
                           pasted.push_back(w);
                           return {};
                         }};
};

TEST_F(CommitTest, PastesTheTrimmedTextIntoTheAppInFrontAndEndsTheSession) {
  const auto id = begin(ForegroundApp{0x51});
  EXPECT_EQ(commit(id, "  আমি  \n", "english"), json(nullptr));
  EXPECT_EQ(clipboard.writes(), (std::vector<std::string>{"আমি"}));
  EXPECT_EQ(pasted, (std::vector<host::NativeWindow>{0x51}));
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"hide"}));
  EXPECT_EQ(sessions.active(), std::nullopt);
}

TEST_F(CommitTest, AWindowIdNowOwnedByAnotherProcessIsRefused) {
  std::map<host::NativeWindow, long> owners{{0x51, 4100}};
  delivery.window_process = [&owners](host::NativeWindow w) -> std::optional<long> {
    auto it = owners.find(w);
    return it == owners.end() ? std::nullopt : std::optional<long>(it->second);
  };
  // The target exited; another program's window got its id.
  auto id = begin(ForegroundApp{0x51, 4100});
  owners[0x51] = 5300;
  EXPECT_EQ(commit(id, "word").error(), "The target window no longer exists.");
  EXPECT_TRUE(pasted.empty());
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"hide", "show", "focus"}));
  EXPECT_EQ(sessions.active()->id, id);
  // A window that no longer names its process is not taken on trust either.
  owners.erase(0x51);
  EXPECT_EQ(commit(id, "word").error(), "The target window no longer exists.");
  EXPECT_TRUE(pasted.empty());

  // The same process: pasted. A target whose process was never known is pasted as before.
  owners[0x51] = 4100;
  EXPECT_EQ(commit(id, "word"), json(nullptr));
  id = begin(ForegroundApp{0x52});
  EXPECT_EQ(commit(id, "word"), json(nullptr));
  EXPECT_EQ(pasted, (std::vector<host::NativeWindow>{0x51, 0x52}));
}

TEST_F(CommitTest, SendsTheTextToAProgramWindow) {
  const auto id = begin(AppWindow{"quick-ask", "ask-box"});
  EXPECT_EQ(commit(id, "hello there"), json(nullptr));
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"hide"}));
  EXPECT_EQ(windows.ops_of("quick-ask"), (Ops{"show", "focus"}));
  EXPECT_EQ(
      events.payloads("voice-text-selected"),
      (std::vector<std::string>{
          R"({"sessionId":1,"targetId":"ask-box","text":"hello there","language":"bangla"})"}));
  EXPECT_TRUE(pasted.empty());
  EXPECT_EQ(sessions.active(), std::nullopt);
}

TEST_F(CommitTest, RefusesBeforeTouchingAnything) {
  const auto id = begin(ForegroundApp{0x51});
  const struct {
    std::string text;
    std::string language;
    std::string error;
  } cases[] = {
      {"", "Bangla", "Choose either the Bangla or English preview."},
      {"text", "en", "Choose either the Bangla or English preview."},
      {" \t\n", "bangla", "There is no voice text to use yet."},
  };
  for (const auto &c : cases)
    EXPECT_EQ(commit(id, c.text, c.language).error(), c.error) << c.language;
  EXPECT_EQ(call_voice("commit_voice_text", json{{"sessionId", id}, {"text", "x"}}).error(),
            "invalid args `language` for command `commit_voice_text`: command commit_voice_text "
            "missing required key language");
  EXPECT_TRUE(clipboard.writes().empty());
  EXPECT_TRUE(windows.ops().empty());
  EXPECT_EQ(sessions.active()->id, id);
}

TEST_F(CommitTest, AStaleNumberLeavesOnlyTheClipboardChanged) {
  EXPECT_EQ(commit(1, "word").error(), "There is no active voice session.");
  const auto id = begin(ForegroundApp{0x51});
  EXPECT_EQ(commit(id + 5, "word").error(), "This voice preview is no longer the active session.");
  EXPECT_EQ(clipboard.writes(), (std::vector<std::string>{"word", "word"}));
  EXPECT_TRUE(pasted.empty());
  EXPECT_TRUE(windows.ops().empty());
  EXPECT_EQ(sessions.active()->id, id);
}

TEST_F(CommitTest, AFailedDeliveryBringsTheVoiceWindowBackAndKeepsTheSession) {
  // The clipboard refused the text: pasting would put the old clipboard into the document.
  auto id = begin(ForegroundApp{0x51});
  clipboard.fail_writes("clipboard busy");
  EXPECT_EQ(commit(id, "word").error(), "clipboard busy");
  EXPECT_TRUE(pasted.empty());
  EXPECT_EQ(sessions.active()->id, id);
  clipboard.fail_writes(std::nullopt);

  // The target application is gone.
  paste_error = "The target window no longer exists.";
  EXPECT_EQ(commit(id, "word").error(), "The target window no longer exists.");
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"hide", "show", "focus"}));
  EXPECT_EQ(sessions.active()->id, id);
  paste_error.reset();
  EXPECT_EQ(commit(id, "word"), json(nullptr));

  // The program window that asked is gone.
  id = begin(AppWindow{"quick-ask", "ask-box"});
  ASSERT_TRUE(windows.destroy("quick-ask"));
  windows.clear_ops();
  EXPECT_EQ(commit(id, "word").error(), "The target window 'quick-ask' is unavailable.");
  EXPECT_EQ(windows.ops_of("voice-input"), (Ops{"hide", "show", "focus"}));
  EXPECT_EQ(sessions.active()->id, id);
  EXPECT_TRUE(events.events().empty());
}

class PreviewTest : public CommitTest {
protected:
  std::expected<json, std::string> preview(std::string_view text, std::string_view source) {
    return call_ai("translate_voice_preview", ai::AiEndpoint{service.base_url(), &client},
                   json{{"text", text}, {"sourceLang", source}});
  }
  void store_key() { open("settings.json").set("groq_api_key", "gsk_voice_key"); }

  fakes::FakeAiService service;
  ai::HttpClient client{ai::HttpClientOptions{.timeout = std::chrono::seconds(3)}};
};

TEST_F(PreviewTest, ChoosesTheKeyTextByDirectionAndChecksTheTextFirst) {
  EXPECT_EQ(preview("  ", "english").error(), "There is no voice text to use yet.");
  EXPECT_EQ(preview("hello", "english").error(),
            "Add a Groq API key in Settings to enable live Bangla translation.");
  EXPECT_EQ(preview("আমি", "bangla").error(),
            "Add a Groq API key in Settings to enable live English translation.");
  EXPECT_EQ(preview("আমি", "klingon").error(),
            "Add a Groq API key in Settings to enable live English translation.");
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(PreviewTest, TranslatesBanglaWithTheInterpreterPromptFromTheFirst8000Characters) {
  store_key();
  service.script(fakes::completion_answer("  I am going home.  "));
  std::string text;
  for (int i = 0; i < 9000; ++i)
    text += "ক";
  EXPECT_EQ(preview(text, "bangla"), json("I am going home."));
  const auto sent = service.last_request().json();
  EXPECT_EQ(sent["messages"][0]["content"], std::string(BANGLA_TO_ENGLISH_PROMPT));
  EXPECT_EQ(sent["messages"][1]["content"].get<std::string>().size(), 8000u * 3);
  EXPECT_EQ(service.last_request().header("Authorization"), "Bearer gsk_voice_key");

  service.script({.status = 500, .body = "down"});
  EXPECT_TRUE(preview("আমি", "bangla").error().starts_with("Groq API reached but returned error"));

  service.script(fakes::completion_answer("আমি বাড়ি যাচ্ছি"));
  EXPECT_EQ(preview("I am going home", "english"), json("আমি বাড়ি যাচ্ছি"));
  EXPECT_NE(service.last_request().json()["messages"][0]["content"],
            std::string(BANGLA_TO_ENGLISH_PROMPT));
}

} // namespace
} // namespace tovk::voice
