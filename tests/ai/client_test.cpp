// The HTTP client and the non-streamed completion against the fake AI service.
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/chat.h"
#include "ai/http_client.h"
#include "fakes/fake_ai_service.h"
#include "support/log.h"

namespace tovk::ai {
namespace {

using namespace std::chrono_literals;
using fakes::FakeAiService;
using fakes::ScriptedResponse;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

constexpr std::string_view kKey = "gsk_secret_key_123";

class ChatClientTest : public ::testing::Test {
protected:
  // The service outlives the client, so pooled connections close before it stops. The
  // program's own bound: these cases are about what is sent and read, not about time (a
  // 2 MiB answer under the sanitizers on a busy machine took over 2 s); the cases about
  // time use quick clients of their own.
  FakeAiService service;
  HttpClient client{HttpClientOptions{.timeout = HTTP_TIMEOUT}};
  AiEndpoint endpoint{service.base_url(), &client};

  std::expected<CompletionResult, std::string> complete(CompletionRequest request = {}) {
    if (request.api_key.empty())
      request.api_key = kKey;
    if (request.system_prompt.empty())
      request.system_prompt = "SYS";
    if (request.input_text.empty())
      request.input_text = "hello";
    return request_chat_completion(request, endpoint);
  }

  static ScriptedResponse status(int code, std::string body) {
    ScriptedResponse r;
    r.status = code;
    r.body = std::move(body);
    return r;
  }
};

TEST_F(ChatClientTest, SendsTheWireFormatAndReadsTheAnswer) {
  service.script(
      fakes::completion_answer("<think>plan</think>\n\nBonjour", fakes::usage_value(10, 5)));
  auto r = complete({.input_text = " hi ", .system_prompt = "Be brief.", .api_key = "  gsk_k \n"});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->content, "Bonjour");
  EXPECT_EQ(r->usage, (TokenUsage{10, 5, 15}));

  const auto req = service.last_request();
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, CHAT_COMPLETIONS_PATH);
  EXPECT_EQ(req.body, R"({"max_tokens":2048,"messages":[{"content":"Be brief.","role":"system"},)"
                      R"({"content":" hi ","role":"user"}],"model":"qwen/qwen3.6-27b",)"
                      R"("reasoning_effort":"none","reasoning_format":"hidden",)"
                      R"("temperature":0.3})");
  EXPECT_EQ(req.header("Authorization"), "Bearer gsk_k");
  EXPECT_EQ(req.header("Content-Type"), "application/json");
  // Nothing beyond what HTTP itself needs.
  EXPECT_THAT(req.header_names(),
              UnorderedElementsAre("host", "authorization", "content-type", "content-length"));
}

TEST_F(ChatClientTest, HumanizeRequestsCarryTheFindingsReport) {
  service.script(fakes::completion_answer("ok"));
  ASSERT_TRUE(complete({.input_text = "আমি", .findings = std::vector<HumanizeFinding>{}}));
  const auto body = service.last_request().json();
  ASSERT_EQ(body["messages"].size(), 3u);
  const auto report = nlohmann::json::parse(body["messages"][1]["content"].get<std::string>());
  EXPECT_EQ(report["type"], "humanize_issue_report");
  EXPECT_EQ(report["language"], "bn");
  EXPECT_EQ(report["findings"], nlohmann::json::array());
}

TEST_F(ChatClientTest, UsageIsOptional) {
  service.script(fakes::completion_answer("a"));
  service.script(fakes::completion_answer(
      "b", nlohmann::json{{"prompt_tokens", 1}, {"completion_tokens", 1}, {"total_tokens", 12.0}}));
  service.script(fakes::completion_answer("c", fakes::usage_value(0, 0)));
  auto a = complete(), b = complete(), c = complete();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->usage, std::nullopt);
  EXPECT_EQ(b->usage, std::nullopt);
  EXPECT_EQ(b->tokens(), 0u);
  EXPECT_EQ(c->usage, (TokenUsage{0, 0, 0}));
}

TEST_F(ChatClientTest, ReasoningOnlyAnswerIsEmpty) {
  service.script(fakes::completion_answer("<think>only reasoning</think>"));
  auto r = complete();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Groq returned an empty response");
}

TEST_F(ChatClientTest, ErrorStatusesCarryTheStatusLineAndTheWholeBody) {
  const struct {
    int status;
    std::string body, error;
  } kCases[] = {
      {401, R"({"error":{"message":"Invalid API Key"}})",
       R"(Groq API reached but returned error (status 401 Unauthorized): {"error":{"message":"Invalid API Key"}})"},
      {429, "slow down\n",
       "Groq API reached but returned error (status 429 Too Many Requests): "
       "slow down\n"},
      {500, "", "Groq API reached but returned error (status 500 Internal Server Error): "},
      {599, "odd", "Groq API reached but returned error (status 599 <unknown status code>): odd"},
  };
  for (const auto &c : kCases) {
    service.script(status(c.status, c.body));
    auto r = complete();
    ASSERT_FALSE(r.has_value()) << c.status;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(service.request_count(), 4u); // never retried
}

TEST_F(ChatClientTest, ErrorBodyThatBreaksOffIsAnUnknownApiError) {
  auto broken = fakes::stream_answer({"{\"error\":"});
  broken.status = 502;
  broken.cut_off = true;
  service.script(broken);
  auto r = complete();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Groq API reached but returned error (status 502 Bad Gateway): "
                       "Unknown API error");
}

TEST_F(ChatClientTest, SuccessBodyThatIsNotJsonFailsWithTheDecodeError) {
  service.script(status(200, "<html>gateway</html>"));
  auto r = complete();
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error(), HasSubstr("not valid JSON"));
}

TEST_F(ChatClientTest, SlowServiceTimesOutOnceWithoutLeakingTheKey) {
  HttpClient quick{HttpClientOptions{.timeout = 300ms}};
  AiEndpoint slow_endpoint{service.base_url(), &quick};
  auto answer = fakes::completion_answer("late");
  answer.delay = 3s;
  service.script(answer);
  auto r =
      request_chat_completion({"hello", "SYS", std::string(kKey), std::nullopt}, slow_endpoint);
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error(), HasSubstr("timed out after 300 ms"));
  EXPECT_THAT(r.error(), Not(HasSubstr(kKey)));
  // Sent once and not again: on a busy machine the service may read the request only after
  // the client has given up on it.
  for (int i = 0; i < 500 && service.request_count() == 0; ++i)
    std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(service.request_count(), 1u);
}

TEST_F(ChatClientTest, TheLimitCoversABodyThatTrickles) {
  HttpClient quick{HttpClientOptions{.timeout = 400ms}};
  auto slow = fakes::stream_answer({"{\"choices\":", "[]}"}, 300ms);
  slow.content_type = "application/json";
  service.script(slow);
  auto r = request_chat_completion({"hello", "SYS", std::string(kKey), std::nullopt},
                                   AiEndpoint{service.base_url(), &quick});
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error(), HasSubstr("timed out"));
}

TEST_F(ChatClientTest, RefusedConnectionIsATransportError) {
  int closed_port;
  {
    FakeAiService gone;
    closed_port = gone.port();
  }
  HttpClient c{HttpClientOptions{.timeout = 2s}};
  auto r =
      request_chat_completion({"hello", "SYS", std::string(kKey), std::nullopt},
                              AiEndpoint{"http://127.0.0.1:" + std::to_string(closed_port), &c});
  ASSERT_FALSE(r.has_value());
  EXPECT_THAT(r.error(), HasSubstr("Could not connect to http://127.0.0.1:"));
  EXPECT_THAT(r.error(), Not(HasSubstr(kKey)));
}

TEST_F(ChatClientTest, TheKeyNeverReachesTheLog) {
  log::set_filter("trace");
  log::Capture capture;
  service.script(fakes::completion_answer("ok"));
  service.script(status(401, "bad key"));
  ASSERT_TRUE(complete());
  ASSERT_FALSE(complete());
  log::set_filter("info");
  ASSERT_FALSE(capture.records().empty());
  for (const auto &record : capture.records())
    EXPECT_THAT(record.message, Not(HasSubstr(kKey)));
}

TEST_F(ChatClientTest, KeyWithALineBreakInsideIsNeverSent) {
  auto r = complete({.api_key = "gsk_a\r\nX-Injected: yes"});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), INVALID_API_KEY);
  EXPECT_EQ(service.request_count(), 0u);
}

TEST_F(ChatClientTest, ConcurrentRequestsShareOneClient) {
  service.set_fallback(fakes::completion_answer("same", fakes::usage_value(1, 1)));
  std::vector<std::future<std::expected<CompletionResult, std::string>>> runs;
  for (int i = 0; i < 8; ++i)
    runs.push_back(std::async(std::launch::async, [this] { return complete(); }));
  for (auto &f : runs) {
    auto r = f.get();
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->content, "same");
  }
  EXPECT_EQ(service.request_count(), 8u);
}

// Connections stay open between requests, but two requests in flight never share one.
TEST_F(ChatClientTest, ConnectionsAreReusedButNeverSharedByRequestsInFlight) {
  service.set_fallback(fakes::completion_answer("ok"));
  ASSERT_TRUE(complete().has_value());
  ASSERT_TRUE(complete().has_value());
  auto sequential = service.requests();
  ASSERT_EQ(sequential.size(), 2u);
  EXPECT_EQ(sequential[0].remote_port, sequential[1].remote_port);

  ScriptedResponse slow = fakes::completion_answer("slow");
  slow.delay = 300ms;
  service.set_fallback(slow);
  auto a = std::async(std::launch::async, [this] { return complete(); });
  auto b = std::async(std::launch::async, [this] { return complete(); });
  ASSERT_TRUE(a.get().has_value());
  ASSERT_TRUE(b.get().has_value());
  auto all = service.requests();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_NE(all[2].remote_port, all[3].remote_port);

  service.set_fallback(fakes::completion_answer("ok"));
  ASSERT_TRUE(complete().has_value());
  const int reused = service.last_request().remote_port;
  EXPECT_TRUE(reused == all[2].remote_port || reused == all[3].remote_port);
}

// ---- The raw client: streamed bodies and multipart forms -------------------------------

TEST_F(ChatClientTest, StreamedBodyArrivesInOrderWithItsStatus) {
  const std::vector<std::string> pieces = {"data: {\"a\":", "1}\n\nda", "ta: [DONE]\n\n"};
  service.script(fakes::stream_answer(pieces, 20ms));
  std::string seen;
  long seen_status = 0;
  auto status = client.post_streamed({service.base_url() + "/s", {}, "{}", {}},
                                     [&](long s, std::string_view block) {
                                       seen_status = s;
                                       seen += block;
                                       return true;
                                     });
  ASSERT_TRUE(status.has_value()) << status.error().message;
  EXPECT_EQ(*status, 200);
  EXPECT_EQ(seen_status, 200);
  EXPECT_EQ(seen, "data: {\"a\":1}\n\ndata: [DONE]\n\n");
}

TEST_F(ChatClientTest, StreamCutOffMidLineFailsAfterDeliveringWhatArrived) {
  auto cut = fakes::stream_answer({fakes::stream_delta_event("Hel"), "data: {\"cho"}, 10ms);
  cut.cut_off = true;
  service.script(cut);
  std::string seen;
  auto status = client.post_streamed({service.base_url() + "/s", {}, "{}", {}},
                                     [&](long, std::string_view block) {
                                       seen += block;
                                       return true;
                                     });
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().kind, HttpErrorKind::transport);
  EXPECT_EQ(status.error().status, 200);
  EXPECT_EQ(seen, fakes::stream_delta_event("Hel") + "data: {\"cho");
}

TEST_F(ChatClientTest, HandlerCanStopTheStream) {
  service.script(fakes::stream_answer({"one\n", "two\n"}, 50ms));
  int blocks = 0;
  auto status = client.post_streamed({service.base_url() + "/s", {}, "{}", {}},
                                     [&](long, std::string_view) { return ++blocks < 1; });
  ASSERT_FALSE(status.has_value());
  EXPECT_EQ(status.error().kind, HttpErrorKind::cancelled);
  EXPECT_EQ(blocks, 1);
}

TEST_F(ChatClientTest, MultipartFormCarriesFieldsAndFiles) {
  service.script(status(200, "transcript"));
  HttpRequest request{
      service.base_url() + "/openai/v1/audio/transcriptions",
      {{"Authorization", "Bearer k"}},
      {},
      {{"file", std::string("\x1a\x45\xdf\xa3\0\x01", 6), "audio.webm", "audio/webm"},
       {"model", "whisper-large-v3", "", ""}}};
  auto r = client.post(request);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "transcript");
  const auto req = service.last_request();
  ASSERT_EQ(req.multipart.size(), 2u);
  EXPECT_THAT(req.header("Content-Type").value_or(""), HasSubstr("multipart/form-data"));
  for (const auto &part : req.multipart) {
    if (part.name == "file") {
      EXPECT_EQ(part.filename, "audio.webm");
      EXPECT_EQ(part.content_type, "audio/webm");
      EXPECT_EQ(part.content, std::string("\x1a\x45\xdf\xa3\0\x01", 6));
    } else {
      EXPECT_EQ(part.name, "model");
      EXPECT_EQ(part.content, "whisper-large-v3");
    }
  }
}

// No answer the program asks for comes near the bound; a larger body, whole or streamed,
// announced or not, is an error that says so, and the caller's answer never holds it.
TEST_F(ChatClientTest, AnswersBeyondTheBoundAreRefused) {
  const std::string huge(HTTP_MAX_BODY_BYTES + 1, 'a');
  const std::string near(HTTP_MAX_BODY_BYTES - 4096, 'b');
  const std::string too_large = "was larger than 2 MiB and was not read.";

  // Whole bodies: announced by their length, or sent in pieces without one.
  service.script(fakes::completion_answer(near));
  auto fits = complete();
  ASSERT_TRUE(fits.has_value()) << fits.error();
  EXPECT_EQ(fits->content.size(), near.size());
  service.script(fakes::completion_answer(huge));
  auto whole = complete();
  ASSERT_FALSE(whole.has_value());
  EXPECT_THAT(whole.error(), HasSubstr(too_large));
  auto chunked =
      fakes::stream_answer({"{\"choices\":[{\"message\":{\"content\":\"", huge, "\"}}]}"});
  chunked.content_type = "application/json";
  service.script(chunked);
  auto pieces = complete();
  ASSERT_FALSE(pieces.has_value());
  EXPECT_THAT(pieces.error(), HasSubstr(too_large));

  // A stream: the blocks before the bound arrive, then the exchange fails.
  std::vector<std::string> events(600, fakes::stream_delta_event(std::string(4000, 'c')));
  service.script(fakes::stream_answer(events));
  std::size_t seen = 0;
  auto streamed = client.post_streamed({service.base_url() + "/s", {}, "{}", {}},
                                       [&](long, std::string_view block) {
                                         seen += block.size();
                                         return true;
                                       });
  ASSERT_FALSE(streamed.has_value());
  EXPECT_EQ(streamed.error().kind, HttpErrorKind::too_large);
  EXPECT_THAT(streamed.error().message, HasSubstr(too_large));
  EXPECT_LE(seen, HTTP_MAX_BODY_BYTES);
}

// Closing the client ends the exchanges in flight without waiting for their answers, and
// nothing is sent after it.
TEST_F(ChatClientTest, ClosingAbortsRequestsInFlightAndRefusesNewOnes) {
  HttpClient closing{HttpClientOptions{.timeout = 30s}};
  AiEndpoint slow_endpoint{service.base_url(), &closing};
  auto late = fakes::completion_answer("late");
  late.delay = 25s;
  service.script(late);
  service.script(fakes::stream_answer({fakes::stream_delta_event("a"), "never"}, 25s));
  auto whole = std::async(std::launch::async, [&] {
    return request_chat_completion({"hello", "SYS", std::string(kKey), std::nullopt},
                                   slow_endpoint);
  });
  auto streamed = std::async(std::launch::async, [&] {
    return closing.post_streamed({service.base_url() + "/s", {}, "{}", {}},
                                 [](long, std::string_view) { return true; });
  });
  while (service.request_count() < 2)
    std::this_thread::sleep_for(10ms);

  closing.close();
  // Either would take 25 s had it waited for its answer.
  ASSERT_EQ(whole.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(streamed.wait_for(10s), std::future_status::ready);
  auto w = whole.get();
  ASSERT_FALSE(w.has_value());
  EXPECT_THAT(w.error(), HasSubstr("was cancelled"));
  auto s = streamed.get();
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().kind, HttpErrorKind::cancelled);

  auto after = closing.post({service.base_url() + "/s", {}, "{}", {}});
  ASSERT_FALSE(after.has_value());
  EXPECT_EQ(after.error().kind, HttpErrorKind::cancelled);
  EXPECT_EQ(service.request_count(), 2u);
}

TEST(SharedClient, IsBuiltOnceWithTheThirtySecondLimit) {
  std::vector<std::future<const HttpClient *>> firsts;
  for (int i = 0; i < 4; ++i)
    firsts.push_back(
        std::async(std::launch::async, []() -> const HttpClient * { return &http_client(); }));
  const HttpClient *one = &http_client();
  for (auto &f : firsts)
    EXPECT_EQ(f.get(), one);
  EXPECT_EQ(one->timeout(), 30s);
  EXPECT_EQ(AiEndpoint{}.chat_completions_url(), "https://api.groq.com/openai/v1/chat/completions");
}

} // namespace
} // namespace tovk::ai
