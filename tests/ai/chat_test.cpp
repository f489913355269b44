// The pure parts of the chat client: reasoning removal, answer and usage reading,
// message building, the chat records and the status texts.
#include "ai/chat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "humanize/humanize.h"

namespace tovk::ai {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(StripReasoning, RemovesBlocksAndTrims) {
  const struct {
    std::string_view in, out;
  } kCases[] = {
      {"<think>plan</think>\n\nHello", "Hello"},
      {"A<think>x</think>B<think>y</think>C", "ABC"},
      {"Hello <think>never closed", "Hello"},
      {"<think>only reasoning</think>", ""},
      {"  \n ", ""},
      // The first closing tag closes the first opening one.
      {"<think>a<think>b</think>c</think>d", "c</think>d"},
      {"no tags at all", "no tags at all"},
      {"<THINK>kept</THINK>", "<THINK>kept</THINK>"},
      // A closing tag before the opening one is not a block end.
      {"</think>x<think>y", "</think>x"},
      {"\u3000 আমি <think>ভাবনা</think>লিখি\u00a0", "আমি লিখি"},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(strip_reasoning(c.in), c.out) << c.in;
}

TEST(ReadCompletionBody, TakesTheFirstChoiceContent) {
  auto r = read_completion_body(
      R"({"choices":[{"message":{"role":"assistant","content":"<think>x</think> Hi "}}],
          "usage":{"prompt_tokens":3,"completion_tokens":4,"total_tokens":7}})",
      EMPTY_RESPONSE);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->content, "Hi");
  EXPECT_EQ(r->usage, (TokenUsage{3, 4, 7}));
  EXPECT_EQ(r->tokens(), 7u);
}

TEST(ReadCompletionBody, RefusesMissingOrEmptyContent) {
  const struct {
    std::string_view body, error;
  } kCases[] = {
      {R"({"choices":[]})", FAILED_TO_PARSE_RESPONSE},
      {R"({"choices":{}})", FAILED_TO_PARSE_RESPONSE},
      {R"({"choices":[{"message":{"content":null}}]})", FAILED_TO_PARSE_RESPONSE},
      {R"({"choices":[{"message":{"content":5}}]})", FAILED_TO_PARSE_RESPONSE},
      {R"({"choices":[{"finish_reason":"stop"}]})", FAILED_TO_PARSE_RESPONSE},
      {R"({"choices":[7]})", FAILED_TO_PARSE_RESPONSE},
      {R"([1,2])", FAILED_TO_PARSE_RESPONSE},
      {R"({})", FAILED_TO_PARSE_RESPONSE},
      {R"({"choices":[{"message":{"content":"<think>only</think>"}}]})", EMPTY_RESPONSE},
      {R"({"choices":[{"message":{"content":" \n "}}]})", EMPTY_RESPONSE},
  };
  for (const auto &c : kCases) {
    auto r = read_completion_body(c.body, EMPTY_RESPONSE);
    ASSERT_FALSE(r.has_value()) << c.body;
    EXPECT_EQ(r.error(), c.error) << c.body;
  }
}

TEST(ReadCompletionBody, NonJsonBodyGivesTheDecodeError) {
  auto r = read_completion_body("<html>busy</html>", EMPTY_RESPONSE);
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error(), HasSubstr("not valid JSON"));
}

TEST(ReadTokenUsage, AcceptsOnlyThreeWholeCounts) {
  const struct {
    std::string_view response;
    std::optional<TokenUsage> usage;
  } kCases[] = {
      {R"({"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":3}})",
       TokenUsage{1, 2, 3}},
      {R"({"usage":{"prompt_tokens":0,"completion_tokens":0,"total_tokens":0}})",
       TokenUsage{0, 0, 0}},
      {R"({"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":4294967295}})",
       TokenUsage{1, 2, 4294967295u}},
      {R"({})", std::nullopt},
      {R"({"usage":null})", std::nullopt},
      {R"({"usage":[1,2,3]})", std::nullopt},
      {R"({"usage":{"prompt_tokens":1,"completion_tokens":2}})", std::nullopt},
      {R"({"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":12.0}})", std::nullopt},
      {R"({"usage":{"prompt_tokens":-1,"completion_tokens":2,"total_tokens":1}})", std::nullopt},
      {R"({"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":"3"}})", std::nullopt},
      {R"({"usage":{"prompt_tokens":1,"completion_tokens":2,"total_tokens":4294967296}})",
       std::nullopt},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(read_token_usage(json::parse(c.response)), c.usage) << c.response;
}

TEST(TransformMessages, PlainModesSendSystemThenInput) {
  auto messages = build_transform_messages("  text as given ", "SYS", std::nullopt);
  EXPECT_THAT(messages,
              ElementsAre(ChatMessage{"system", "SYS"}, ChatMessage{"user", "  text as given "}));
}

TEST(TransformMessages, FindingsGoInASecondMessageEvenWhenNone) {
  auto messages = build_transform_messages("Hello আমি", "SYS", std::vector<HumanizeFinding>{});
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[1].role, "user");
  const std::string expected =
      R"({"findings":[],"instruction":"Use these deterministic findings as targeted rewrite )"
      R"(guidance. They are advisory; preserve meaning and do not invent facts.","language":)"
      R"("mixed","source_commit":")" +
      std::string(source_commit()) + R"(","type":"humanize_issue_report"})";
  EXPECT_EQ(messages[1].content, expected);
  EXPECT_EQ(messages[2], (ChatMessage{"user", "Hello আমি"}));
}

TEST(TransformMessages, FindingsAreWrittenWithMembersInKeyOrder) {
  HumanizeFinding f{"en_filler", "Filler opener", "en", 2, 5, "It is worth noting", "Cut it."};
  const std::string msg = findings_message({f}, "en");
  EXPECT_THAT(msg, HasSubstr(R"("findings":[{"category":"Filler opener","code":"en_filler",)"
                             R"("column":5,"language":"en","line":2,"matched_text":)"
                             R"("It is worth noting","suggestion":"Cut it."}])"));
  EXPECT_THAT(msg, HasSubstr(R"("language":"en")"));
}

TEST(SourceCommit, IsFortyLowercaseHexDigits) {
  const std::string_view marker = source_commit();
  ASSERT_EQ(marker.size(), 40u);
  for (char c : marker)
    EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << marker;
}

TEST(RequestBody, KeysGoOnTheWireInByteOrder) {
  json messages = json::array({chat_message_to_value({"user", "hi"})});
  EXPECT_EQ(
      write_request_body(chat_request_body(messages, {.temperature = 0.3, .max_tokens = 2048})),
      R"({"max_tokens":2048,"messages":[{"content":"hi","role":"user"}],)"
      R"("model":"qwen/qwen3.6-27b","reasoning_effort":"none","reasoning_format":"hidden",)"
      R"("temperature":0.3})");
  EXPECT_EQ(write_request_body(chat_request_body(
                json::array(), {.temperature = 0.7, .max_tokens = 2048, .stream = true})),
            R"({"max_tokens":2048,"messages":[],"model":"qwen/qwen3.6-27b",)"
            R"("reasoning_effort":"none","reasoning_format":"hidden","stream":true,)"
            R"("stream_options":{"include_usage":true},"temperature":0.7})");
}

TEST(RequestBody, ImageMessageHasATextAndAnImagePart) {
  EXPECT_EQ(image_message_to_value("user", "What is this?", "iVBOR").dump(),
            R"({"content":[{"text":"What is this?","type":"text"},)"
            R"({"image_url":{"url":"data:image/png;base64,iVBOR"},"type":"image_url"}],)"
            R"("role":"user"})");
}

TEST(RequestHeaders, SendTheKeyTrimmedAndRefuseControlCharacters) {
  auto headers = chat_request_headers(" \tsk-abc \n");
  ASSERT_TRUE(headers.has_value());
  ASSERT_EQ(headers->size(), 2u);
  EXPECT_EQ((*headers)[0].name, "Authorization");
  EXPECT_EQ((*headers)[0].value, "Bearer sk-abc");
  EXPECT_EQ((*headers)[1].name, "Content-Type");
  EXPECT_EQ((*headers)[1].value, "application/json");

  for (std::string_view bad : {"sk-a\r\nX-Evil: 1", "sk\x01z", "sk\x7fz"}) {
    auto r = chat_request_headers(bad);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), INVALID_API_KEY);
  }
}

TEST(BodyText, ReplacesInvalidUtf8) {
  EXPECT_EQ(body_text("ok \xff\xfe আ"), "ok \uFFFD\uFFFD আ");
}

TEST(ChatMessages, ReadsObjectsAndArraysIgnoringExtraKeys) {
  auto r = chat_messages_from_value(json::parse(
      R"([{"role":"user","content":"Hi","id":7},["assistant","Hello"],{"content":"","role":"x"}])"));
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_THAT(*r, ElementsAre(ChatMessage{"user", "Hi"}, ChatMessage{"assistant", "Hello"},
                              ChatMessage{"x", ""}));
}

TEST(ChatMessages, OneBadElementRefusesTheList) {
  const struct {
    std::string_view value, error;
  } kCases[] = {
      {R"([{"role":"user","content":"a"},{"role":"user"}])", "missing field `content`"},
      {R"([{"role":"user","content":5}])", "invalid type: integer `5`, expected a string"},
      {R"([{"role":null,"content":"a"}])", "invalid type: null, expected a string"},
      {R"(["user"])", "invalid type: string \"user\", expected struct ChatMessage"},
      {R"([["user"]])", "invalid length 1, expected struct ChatMessage with 2 elements"},
      {R"([["user","a","b"]])", "invalid length 3, expected fewer elements in array"},
      {R"({"role":"user","content":"a"})", "invalid type: map, expected a sequence"},
  };
  for (const auto &c : kCases) {
    auto r = chat_messages_from_value(json::parse(c.value));
    ASSERT_FALSE(r.has_value()) << c.value;
    EXPECT_EQ(r.error(), c.error) << c.value;
  }
}

TEST(ChatReplyJson, WritesContentThenTokens) {
  EXPECT_EQ(write_chat_reply_json({"Hi", 42}), R"({"content":"Hi","tokens_used":42})");
  EXPECT_EQ(write_chat_reply_json({"a \"b\"\n\\ আ/", 0}),
            R"({"content":"a \"b\"\n\\ আ/","tokens_used":0})");
}

TEST(StatusText, NamesTheReasonPhrase) {
  const struct {
    long status;
    std::string_view text;
  } kCases[] = {
      {401, "401 Unauthorized"},          {429, "429 Too Many Requests"},
      {500, "500 Internal Server Error"}, {503, "503 Service Unavailable"},
      {413, "413 Payload Too Large"},     {418, "418 I'm a teapot"},
      {599, "599 <unknown status code>"}, {299, "299 <unknown status code>"},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(http_status_text(c.status), c.text);
}

} // namespace
} // namespace tovk::ai

namespace tovk::ai {
namespace {

// Only a loopback address may take the service's place.
TEST(ServiceAddress, OnlyLoopbackAddressesOverrideTheService) {
  const struct {
    std::string_view value;
    std::optional<std::string> taken;
  } kCases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://localhost:65535/", "http://localhost:65535"},
      {"http://127.0.0.1", std::nullopt},
      {"http://127.0.0.1:", std::nullopt},
      {"http://127.0.0.1:65536", std::nullopt},
      {"http://127.0.0.1:080", std::nullopt},
      {"http://127.0.0.1:80/path", std::nullopt},
      {"https://127.0.0.1:8080", std::nullopt},
      {"http://127.0.0.2:8080", std::nullopt},
      {"http://localhost.evil.example:80", std::nullopt},
      {"http://user@127.0.0.1:80", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(loopback_base_url(c.value), c.taken) << c.value;
  EXPECT_EQ(service_base_url(), AI_SERVICE_BASE_URL); // the tests set no override
}

} // namespace
} // namespace tovk::ai
