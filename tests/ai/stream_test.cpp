// The streamed chat: server-sent event lines split anywhere, the stream reader's chunks
// and usage, and stream_chat's events to the calling window against the fake service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/followup.h"
#include "ai/services_fixture.h"
#include "ai/sse.h"
#include "fakes/command_call.h"

namespace tovk::ai {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::AiServicesTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> split_payloads(const std::vector<std::string_view> &blocks,
                                        std::size_t *pending = nullptr) {
  SseLineSplitter splitter;
  std::vector<std::string> out;
  for (auto block : blocks)
    splitter.feed(block, [&](std::string_view p) { out.emplace_back(p); });
  if (pending)
    *pending = splitter.pending();
  return out;
}

TEST(SseLineSplitter, SameLinesWhereverTheBlocksAreCut) {
  const std::string stream = ": keep-alive\r\n"
                             "event: message\n"
                             "data:{\"no\":\"space\"}\n"
                             "data: first\r\n"
                             "data: আমি\r\r\n"
                             "\n"
                             "data: bad \xFF byte\n"
                             " data: indented\n"
                             "data: [DONE]\n"
                             "data: never ends";
  const std::vector<std::string> expected = {"first", "আমি", "bad \uFFFD byte", "[DONE]"};
  const std::size_t tail = std::string_view("data: never ends").size();

  std::size_t pending = 0;
  EXPECT_EQ(split_payloads({stream}, &pending), expected);
  EXPECT_EQ(pending, tail);
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    const std::string_view s(stream);
    EXPECT_EQ(split_payloads({s.substr(0, cut), s.substr(cut)}, &pending), expected) << cut;
    EXPECT_EQ(pending, tail);
  }
  std::vector<std::string_view> bytes;
  for (std::size_t i = 0; i < stream.size(); ++i)
    bytes.push_back(std::string_view(stream).substr(i, 1));
  EXPECT_EQ(split_payloads(bytes), expected);
}

std::string usage_event(const json &usage) {
  return "data: " + json{{"choices", json::array()}, {"usage", usage}}.dump() + "\n\n";
}

TEST(ChatStreamReader, EmitsNonEmptyDeltasAndKeepsTheLastUsage) {
  std::vector<std::string> chunks;
  ChatStreamReader reader([&](std::string_view c) { chunks.emplace_back(c); });
  reader.feed(fakes::stream_delta_event("Hel"));
  reader.feed(fakes::stream_delta_event(""));
  reader.feed("data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n");
  reader.feed("data: {\"choices\":[{\"delta\":{\"content\":7}}]}\n");
  reader.feed("data: {not json\n");
  reader.feed("data: [DONE]\n");
  reader.feed(fakes::stream_delta_event(" <think>kept</think> "));
  reader.feed(usage_event(fakes::usage_value(50, 7)));
  reader.feed(usage_event(nullptr)); // a later null usage keeps 57
  EXPECT_THAT(chunks, ElementsAre("Hel", " <think>kept</think> "));
  EXPECT_EQ(reader.last_total(), 57u);

  const json kUnusable[] = {json{{"total_tokens", -1}}, json{{"total_tokens", 5'000'000'000LL}},
                            json{{"total_tokens", 1.5}}, json{{"prompt_tokens", 3}}, json(4)};
  for (const auto &usage : kUnusable) {
    reader.feed(usage_event(fakes::usage_value(50, 7)));
    reader.feed(usage_event(usage));
    EXPECT_EQ(reader.last_total(), 0u) << usage.dump();
  }
}

class StreamChatTest : public AiServicesTest {
protected:
  const json kArgs = {{"messages", {{{"role", "user"}, {"content", " Tell me "}}}}};

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto &e : events.events()) {
      EXPECT_EQ(e.label, "quick-ask") << "sent to another window or broadcast: " << e.name;
      out.push_back(e.name);
    }
    return out;
  }
};

TEST_F(StreamChatTest, StreamsPiecesToTheCallingWindowThenDone) {
  store_key();
  const std::string body = fakes::stream_delta_event("আমি ") + fakes::stream_delta_event("ok") +
                           usage_event(fakes::usage_value(50, 7)) + "data: [DONE]\n\n";
  std::vector<std::string> pieces; // 7-byte pieces cut lines and letters apart
  for (std::size_t i = 0; i < body.size(); i += 7)
    pieces.push_back(body.substr(i, 7));
  service.script(fakes::stream_answer(pieces, 1ms));

  auto r = fakes::call_ai_command(services(), "stream_chat", kArgs, "quick-ask");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->is_null());
  EXPECT_THAT(names(), ElementsAre(CHAT_STREAM_CHUNK_EVENT, CHAT_STREAM_CHUNK_EVENT,
                                   CHAT_STREAM_DONE_EVENT));
  EXPECT_THAT(events.payloads(std::string(CHAT_STREAM_CHUNK_EVENT)),
              ElementsAre("\"আমি \"", "\"ok\""));
  EXPECT_THAT(events.payloads(std::string(CHAT_STREAM_DONE_EVENT)), ElementsAre("57"));
  EXPECT_EQ(session_tokens(), 57u);

  const auto sent = service.last_request().json();
  EXPECT_EQ(sent["stream"], true);
  EXPECT_EQ(sent["stream_options"], (json{{"include_usage", true}}));
  EXPECT_EQ(sent["temperature"], 0.7);
  EXPECT_EQ(sent["messages"], (json{{{"content", FOLLOWUP_STREAM_PROMPT}, {"role", "system"}},
                                    {{"content", "Tell me"}, {"role", "user"}}}));
}

TEST_F(StreamChatTest, WithoutUsageDoneCarriesZero) {
  store_key();
  service.script(fakes::stream_answer({fakes::stream_delta_event("x"), "data: [DONE]\n\n"}));
  ASSERT_TRUE(fakes::call_ai_command(services(), "stream_chat", kArgs, "quick-ask"));
  EXPECT_THAT(events.payloads(std::string(CHAT_STREAM_DONE_EVENT)), ElementsAre("0"));
  EXPECT_EQ(session_tokens(), 0u);
}

TEST_F(StreamChatTest, CutOffMidLineIsAnErrorAfterThePiecesSent) {
  store_key();
  auto answer = fakes::stream_answer({fakes::stream_delta_event("part"),
                                      usage_event(fakes::usage_value(1, 1)),
                                      "data: {\"choices\":[{\"delta\":{\"content\":\"lo"});
  answer.cut_off = true;
  service.script(answer);

  auto r = fakes::call_ai_command(services(), "stream_chat", kArgs, "quick-ask");
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().empty());
  EXPECT_THAT(names(), ElementsAre(CHAT_STREAM_CHUNK_EVENT, CHAT_STREAM_ERROR_EVENT));
  std::string quoted;
  write_json_string(quoted, r.error());
  EXPECT_THAT(events.payloads(std::string(CHAT_STREAM_ERROR_EVENT)), ElementsAre(quoted));
  EXPECT_EQ(session_tokens(), 0u);
}

TEST_F(StreamChatTest, FailuresAreSentAsErrorEvents) {
  fakes::ScriptedResponse limited;
  limited.status = 429;
  limited.body = "rate limited";
  const struct {
    std::string_view key;
    std::optional<fakes::ScriptedResponse> answer;
    std::string_view error;
  } kCases[] = {
      {"   ", std::nullopt, NO_GROQ_KEY},
      {testing::kKey, limited, "Groq stream API error: rate limited"},
  };
  for (const auto &c : kCases) {
    events.clear();
    store_key(c.key);
    if (c.answer)
      service.script(*c.answer);
    const auto sent = service.request_count();
    auto r = fakes::call_ai_command(services(), "stream_chat", kArgs, "quick-ask");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(service.request_count(), sent + (c.answer ? 1 : 0));
    std::string quoted;
    write_json_string(quoted, c.error);
    EXPECT_THAT(names(), ElementsAre(CHAT_STREAM_ERROR_EVENT));
    EXPECT_THAT(events.payloads(std::string(CHAT_STREAM_ERROR_EVENT)), ElementsAre(quoted));
  }

  // The conversation is examined only after the key, and also reported as an event.
  events.clear();
  store_key();
  auto empty = fakes::call_ai_command(services(), "stream_chat",
                                      json{{"messages", {{{"role", "system"}, {"content", "x"}}}}},
                                      "quick-ask");
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), EMPTY_CONVERSATION);
  EXPECT_THAT(names(), ElementsAre(CHAT_STREAM_ERROR_EVENT));
}

TEST_F(StreamChatTest, AChunkNestedTooDeeplyEndsTheStreamWithAnError) {
  store_key();
  // 10,000 levels inside one chunk; nothing after it is read.
  const std::string deep =
      "data: {\"choices\":" + std::string(10'000, '[') + std::string(10'000, ']') + "}\n\n";
  service.script(fakes::stream_answer(
      {fakes::stream_delta_event("before"), deep, fakes::stream_delta_event("after")}));

  auto r = fakes::call_ai_command(services(), "stream_chat", kArgs, "quick-ask");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "The AI service's answer is not valid JSON: recursion limit exceeded at "
                       "line 1 column 139.");
  EXPECT_THAT(names(), ElementsAre(CHAT_STREAM_CHUNK_EVENT, CHAT_STREAM_ERROR_EVENT));
  EXPECT_THAT(events.payloads(std::string(CHAT_STREAM_CHUNK_EVENT)), ElementsAre("\"before\""));
}

TEST_F(StreamChatTest, StoreFailureIsReturnedWithoutAnEvent) {
  auto s = services();
  s.store_name = "nested/settings.json";
  auto r = fakes::call_ai_command(s, "stream_chat", kArgs, "quick-ask");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Invalid store name: nested/settings.json");
  EXPECT_THAT(events.events(), IsEmpty());
}

} // namespace
} // namespace tovk::ai
