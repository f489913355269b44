// Follow-up questions: the conversation rules, the whole answer and the captured image.
#include "ai/followup.h"
#include "fakes/command_call.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/services_fixture.h"
#include "base/utf8.h"

namespace tovk::ai {
namespace {

using nlohmann::json;
using testing::AiServicesTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kKey;

std::vector<ChatMessage> numbered_users(int n) {
  std::vector<ChatMessage> out;
  for (int i = 1; i <= n; ++i)
    out.push_back({i % 2 ? "user" : "assistant", "m" + std::to_string(i)});
  return out;
}

TEST(FollowupConversation, KeepsUserAndAssistantTrimmedAndCut) {
  auto kept = followup_conversation(kKey, {{"system", "s"},
                                           {"tool", "t"},
                                           {"User", "u"},
                                           {"user", " \n\t "},
                                           {"user", "  hi \n"},
                                           {"assistant", "hello"}});
  ASSERT_TRUE(kept.has_value()) << kept.error();
  EXPECT_EQ(*kept, (std::vector<ChatMessage>{{"user", "hi"}, {"assistant", "hello"}}));

  // 20,000 Bangla letters (three bytes each) keep their first 16,000 letters.
  std::string long_bn;
  for (int i = 0; i < 20'000; ++i)
    long_bn += "ক";
  kept = followup_conversation(kKey, {{"user", " " + long_bn}});
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(utf8::count_scalars((*kept)[0].content), MAX_FOLLOWUP_MESSAGE_CHARS);
  EXPECT_EQ((*kept)[0].content, long_bn.substr(0, 3 * MAX_FOLLOWUP_MESSAGE_CHARS));
}

TEST(FollowupConversation, LongConversationKeepsFirstAndLast23) {
  auto kept = followup_conversation(kKey, numbered_users(30));
  ASSERT_TRUE(kept.has_value());
  std::vector<std::string> contents;
  for (const auto &m : *kept)
    contents.push_back(m.content);
  std::vector<std::string> expected = {"m1"};
  for (int i = 8; i <= 30; ++i)
    expected.push_back("m" + std::to_string(i));
  EXPECT_EQ(contents, expected);

  kept = followup_conversation(kKey, numbered_users(24));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->size(), 24u);
}

TEST(FollowupConversation, KeyIsCheckedBeforeTheMessages) {
  const struct {
    std::string_view key;
    std::vector<ChatMessage> messages;
    std::string_view error;
  } kCases[] = {
      {"   ", {}, NO_GROQ_KEY},
      {"", {{"user", "hi"}}, NO_GROQ_KEY},
      {kKey, {}, EMPTY_CONVERSATION},
      {kKey, {{"system", "x"}, {"User", "y"}, {"assistant", " "}}, EMPTY_CONVERSATION},
  };
  for (const auto &c : kCases) {
    auto r = followup_conversation(c.key, c.messages);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(FollowupPrompts, HaveTheirFixedSizes) {
  EXPECT_EQ(FOLLOWUP_PROMPT.size(), 682u);
  EXPECT_EQ(FOLLOWUP_STREAM_PROMPT.size(), 431u);
}

using FollowupTest = AiServicesTest;

TEST_F(FollowupTest, AsksWithTheFollowupPromptAndCountsTokens) {
  store_key();
  press.set_image("QUJD"); // never sent by the Quick Ask command
  service.script(fakes::completion_answer("<think>x</think>Answer.", fakes::usage_value(20, 5)));

  auto r = fakes::call_ai_command(services(), "ask_followup_question",
                                  json{{"messages",
                                        {{{"role", "user"}, {"content", " ctx "}},
                                         {{"role", "assistant"}, {"content", "a"}}}}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(*r, (json{{"content", "Answer."}, {"tokens_used", 25}}));
  EXPECT_EQ(session_tokens(), 25u);

  const auto req = service.last_request();
  const auto body = req.json();
  EXPECT_EQ(body["temperature"], 0.7);
  EXPECT_EQ(body["max_tokens"], 2048);
  EXPECT_FALSE(body.contains("stream"));
  EXPECT_EQ(body["messages"], (json{{{"content", FOLLOWUP_PROMPT}, {"role", "system"}},
                                    {{"content", "ctx"}, {"role", "user"}},
                                    {{"content", "a"}, {"role", "assistant"}}}));
  EXPECT_THAT(req.image_urls(), IsEmpty());
}

TEST_F(FollowupTest, ResultFollowupSendsTheCapturedImageOnTheFirstMessage) {
  store_key();
  service.set_fallback(fakes::completion_answer("Seen."));
  const json args = {{"messages",
                      {{{"role", "assistant"}, {"content", "[Screen Capture]"}},
                       {{"role", "user"}, {"content", "what is this?"}}}}};

  // Without a capture the messages stay plain.
  ASSERT_TRUE(fakes::call_ai_command(services(), "ask_result_followup_question", args));
  EXPECT_THAT(service.last_request().image_urls(), IsEmpty());

  press.set_image("iVBORw0KGgo=");
  for (int question = 0; question < 2; ++question) { // repeated with every question
    auto r = fakes::call_ai_command(services(), "ask_result_followup_question", args);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ((*r)["tokens_used"], 0); // no usage: nothing counted
    const auto req = service.last_request();
    EXPECT_THAT(req.image_urls(), ElementsAre("data:image/png;base64,iVBORw0KGgo="));
    const auto first = req.json()["messages"][1];
    EXPECT_EQ(first["role"], "user"); // whatever its role was
    EXPECT_EQ(first["content"][0], (json{{"text", "[Screen Capture]"}, {"type", "text"}}));
    EXPECT_EQ(req.json()["messages"][2]["content"], "what is this?");
  }
  EXPECT_EQ(session_tokens(), 0u);
}

TEST_F(FollowupTest, FailuresCarryTheirTexts) {
  store_key();
  fakes::ScriptedResponse limited;
  limited.status = 429;
  limited.body = R"({"error":"slow down"})";
  service.script(limited);
  service.script(fakes::completion_answer("<think>only thinking</think>"));
  service.script(fakes::ScriptedResponse{.body = R"({"choices":[{"message":{}}]})"});
  const std::vector<ChatMessage> messages = {{"user", "hi"}};

  const std::string_view kErrors[] = {R"(Groq Follow-up API error: {"error":"slow down"})",
                                      EMPTY_FOLLOWUP_RESPONSE, FAILED_TO_PARSE_RESPONSE};
  for (std::string_view expected : kErrors) {
    auto r = ask_followup_question(services(), messages);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), expected);
  }
  EXPECT_EQ(session_tokens(), 0u);

  // A malformed argument and a missing key fail before anything is sent.
  const auto sent = service.request_count();
  auto bad = fakes::call_ai_command(services(), "ask_followup_question",
                                    json{{"messages", {{{"role", "user"}}}}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(),
            "invalid args `messages` for command `ask_followup_question`: missing field `content`");
  store_key("   ");
  auto no_key = ask_followup_question(services(), messages);
  ASSERT_FALSE(no_key.has_value());
  EXPECT_EQ(no_key.error(), NO_GROQ_KEY);
  EXPECT_EQ(service.request_count(), sent);
}

} // namespace
} // namespace tovk::ai
