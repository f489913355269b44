#include "speech_bridge/bridge.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "fakes/command_call.h"
#include "fakes/event_recorder.h"
#include "fakes/shell_services_fake.h"
#include "speech_bridge/launcher.h"
#include "speech_bridge/raw_client.h"
#include "support/hmac.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tovk::speech {
namespace {

using nlohmann::json;

constexpr std::string_view kPage = "<!doctype html><title>page</title>";
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kOtherToken = "fedcba9876543210fedcba9876543210";

TEST(QueryParam, SplitsAtAmpersandsAndTheFirstEqualsWithoutDecoding) {
  const struct {
    std::string_view query;
    std::optional<std::string_view> token;
  } cases[] = {
      {"token=T", "T"},       {"a=1&token=T&token=X", "T"},
      {"token&token=T", "T"}, // a piece without '=' is skipped
      {"token=", ""},         {"token=a=b", "a=b"},
      {"token=%41", "%41"},   {"tok=T&TOKEN=T", std::nullopt},
      {"", std::nullopt},     {"&&", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(query_param(c.query, "token"), c.token) << c.query;
}

TEST(BridgeToken, IsAVersion4UuidWrittenAs32LowercaseHexDigits) {
  const std::string a = new_bridge_token();
  ASSERT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(a[12], '4');
  EXPECT_NE(std::string_view("89ab").find(a[16]), std::string_view::npos);
  EXPECT_NE(a, new_bridge_token());
}

TEST(WebSpeechUpdate, CopiesThePostedFieldsAsTheyStand) {
  const struct {
    std::string_view body;
    std::optional<std::string> update;
  } cases[] = {
      {R"({"type":"result","segments":[{"transcript":"আমি","isFinal":true}]})",
       R"({"sessionId":7,"kind":"result","segments":[{"transcript":"আমি","isFinal":true}],"error":null,"fatal":null})"},
      {R"({"type":"error","error":"audio-capture","fatal":true})",
       R"({"sessionId":7,"kind":"error","segments":null,"error":"audio-capture","fatal":true})"},
      {R"({"type":"","zzz":1})",
       R"({"sessionId":7,"kind":"","segments":null,"error":null,"fatal":null})"},
      {R"({"type":3,"fatal":"yes"})",
       R"({"sessionId":7,"kind":"unknown","segments":null,"error":null,"fatal":"yes"})"},
      {R"([1,2])", R"({"sessionId":7,"kind":"unknown","segments":null,"error":null,"fatal":null})"},
      {"not json", std::nullopt},
      {"{\"type\":\"\xff\"}", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : cases) {
    auto update = web_speech_update_json(7, c.body);
    EXPECT_EQ(update ? std::optional(*update) : std::nullopt, c.update) << c.body;
    if (!update)
      EXPECT_EQ(update.error().fault, tovk::json::JsonFault::syntax) << c.body;
  }
}

// Segments nested `levels` deep inside the posted object.
std::string nested_event(int levels) {
  return R"({"type":"result","segments":)" + std::string(levels, '[') + std::string(levels, ']') +
         "}";
}

TEST(WebSpeechUpdate, RefusesNestingDeeperThanTheBound) {
  // The object is one level; its segments may take the rest.
  auto deepest = web_speech_update_json(7, nested_event(tovk::json::MAX_JSON_DEPTH - 1));
  ASSERT_TRUE(deepest) << deepest.error().message;
  EXPECT_TRUE(deepest->starts_with(R"({"sessionId":7,"kind":"result","segments":[[[)"));

  auto deeper = web_speech_update_json(7, nested_event(tovk::json::MAX_JSON_DEPTH));
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error().fault, tovk::json::JsonFault::too_deep);
  EXPECT_EQ(deeper.error().message, "recursion limit exceeded at line 1 column 156");
}

// Short limits so the cases about them run quickly.
constexpr BridgeLimits kQuickLimits{.max_body_bytes = 64 * 1024,
                                    .idle_timeout_seconds = 1,
                                    .request_deadline = std::chrono::seconds(2)};

class BridgeTest : public ::testing::Test {
protected:
  explicit BridgeTest(BridgeLimits limits = kQuickLimits) : bridge{kPage, limits} {}

  void SetUp() override {
    auto started = bridge.ensure_started(events);
    ASSERT_TRUE(started) << started.error();
    port = *started;
    bridge.put_session({nullptr, std::string(kToken), 42});
  }

  httplib::Client client() {
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    c.set_read_timeout(5, 0);
    return c;
  }
  std::string ctl(httplib::Client &c, std::string_view token = kToken) {
    auto r = c.Get("/ctl?token=" + std::string(token));
    return r ? r->body : "no answer";
  }

  fakes::EventRecorder events;
  SpeechBridge bridge;
  std::uint16_t port = 0;
};

using testing::RawClient;

std::string chunk(std::string_view data) {
  return fmt::format("{:x}\r\n{}\r\n", data.size(), data);
}

TEST_F(BridgeTest, RoutesByMethodAndExactPathAndServesOnlyTheSessionsToken) {
  const std::string t = "token=" + std::string(kToken);
  const std::string upper = "token=0123456789ABCDEF0123456789ABCDEF";
  const std::string not_found = R"({"error":"not-found"})";
  const std::string closing = R"({"run":false,"close":true})";
  const struct {
    std::string method;
    std::string target;
    int status;
    std::string type;
    std::string body; // empty: not checked (HEAD)
  } cases[] = {
      {"GET", "/ctl?" + t, 200, "application/json; charset=utf-8",
       R"({"run":true,"close":false,"clear":false})"},
      {"GET", "/ctl", 200, "application/json; charset=utf-8", closing},
      {"GET", "/ctl?token=", 200, "application/json; charset=utf-8", closing},
      {"GET", "/ctl?" + upper, 200, "application/json; charset=utf-8", closing},
      {"GET", "/ctl?token=%30123456789abcdef0123456789abcdef", 200,
       "application/json; charset=utf-8", closing},
      {"GET", "/speech?" + t + "&lang=bn-BD", 200, "text/html; charset=utf-8", std::string(kPage)},
      {"GET", "/speech?token=wrong", 404, "application/json; charset=utf-8", not_found},
      {"GET", "/speech", 404, "application/json; charset=utf-8", not_found},
      {"HEAD", "/speech?" + t, 404, "application/json; charset=utf-8", ""},
      {"POST", "/ctl?" + t, 404, "application/json; charset=utf-8", not_found},
      {"GET", "/event?" + t, 404, "application/json; charset=utf-8", not_found},
      {"GET", "/ctl/?" + t, 404, "application/json; charset=utf-8", not_found},
      {"GET", "/CTL?" + t, 404, "application/json; charset=utf-8", not_found},
      {"GET", "/?" + t, 404, "application/json; charset=utf-8", not_found},
      {"PUT", "/event?" + t, 404, "application/json; charset=utf-8", not_found},
      {"POST", "/event?token=wrong", 404, "application/json; charset=utf-8", not_found},
  };
  auto c = client();
  for (const auto &k : cases) {
    httplib::Request req;
    req.method = k.method;
    req.path = k.target;
    if (k.method == "POST" || k.method == "PUT")
      req.body = R"({"type":"listening"})";
    auto r = c.send(req);
    ASSERT_TRUE(r) << k.method << " " << k.target;
    EXPECT_EQ(r->status, k.status) << k.method << " " << k.target;
    EXPECT_EQ(r->get_header_value("Content-Type"), k.type) << k.method << " " << k.target;
    if (!k.body.empty())
      EXPECT_EQ(r->body, k.body) << k.method << " " << k.target;
  }
  EXPECT_TRUE(events.events().empty());

  // A stopped session's page is told to close.
  ASSERT_TRUE(bridge.take_session(42));
  EXPECT_EQ(ctl(c), closing);
}

TEST_F(BridgeTest, AClearIsReportedOnceAndOnlyToAValidPoll) {
  auto c = client();
  bridge.request_clear();
  EXPECT_EQ(ctl(c, "wrong"), R"({"run":false,"close":true})");
  EXPECT_EQ(ctl(c), R"({"run":true,"close":false,"clear":true})");
  EXPECT_EQ(ctl(c), R"({"run":true,"close":false,"clear":false})");

  bridge.set_running(false);
  bridge.request_clear();
  EXPECT_EQ(ctl(c), R"({"run":false,"close":false,"clear":true})");
  EXPECT_EQ(ctl(c), R"({"run":false,"close":false,"clear":false})");

  // A clear nobody consumed waits for the next browser's first poll.
  bridge.request_clear();
  ASSERT_TRUE(bridge.take_session());
  bridge.put_session({nullptr, "ffffffffffffffffffffffffffffffff", 43});
  EXPECT_EQ(ctl(c, "ffffffffffffffffffffffffffffffff"),
            R"({"run":false,"close":false,"clear":true})");
}

TEST_F(BridgeTest, PostedEventsBecomeUpdatesOfTheTokensSession) {
  auto c = client();
  const std::string path = "/event?token=" + std::string(kToken);
  const char *segments = R"({"type":"result","segments":[{"transcript":"hello","isFinal":false}]})";
  auto r = c.Post(path, segments, "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, R"({"ok":true})");
  // Not JSON: nothing sent, still acknowledged.
  r = c.Post(path, "{oops", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"({"ok":true})");
  // The unload beacon comes as plain text.
  r = c.Post(path, R"({"type":"bye"})", "text/plain;charset=UTF-8");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"({"ok":true})");

  EXPECT_EQ(
      events.events(),
      (std::vector<fakes::EventRecorder::Event>{
          {"", "web-speech-update",
           R"({"sessionId":42,"kind":"result","segments":[{"transcript":"hello","isFinal":false}],"error":null,"fatal":null})"},
          {"", "web-speech-update",
           R"({"sessionId":42,"kind":"bye","segments":null,"error":null,"fatal":null})"},
      }));

  // A failing emitter changes nothing for the page.
  events.fail_with("no windows");
  r = c.Post(path, R"({"type":"listening"})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"({"ok":true})");
}

TEST_F(BridgeTest, ADeeplyNestedBodyIsRefusedAndTheServerGoesOn) {
  auto c = client();
  const std::string path = "/event?token=" + std::string(kToken);
  // 10,000 levels (20 KB) used to overflow the server thread's stack and end the program.
  auto r = c.Post(path, nested_event(10'000), "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(r->body, R"({"error":"nested-too-deeply"})");
  EXPECT_TRUE(events.events().empty());

  // The same connection and the server serve on.
  r = c.Post(path, nested_event(3), "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"({"ok":true})");
  EXPECT_EQ(events.payloads("web-speech-update"),
            std::vector<std::string>{
                R"({"sessionId":42,"kind":"result","segments":[[[]]],"error":null,"fatal":null})"});
  EXPECT_EQ(ctl(c), R"({"run":true,"close":false,"clear":false})");
}

TEST_F(BridgeTest, AnOversizedBodyIsRefusedUnread) {
  auto c = client();
  const std::string huge(64 * 1024 + 1, ' ');
  auto r = c.Post("/event?token=" + std::string(kToken), huge, "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 413);
  EXPECT_TRUE(events.events().empty());
  // The bridge goes on serving.
  auto again = client();
  EXPECT_EQ(ctl(again), R"({"run":true,"close":false,"clear":false})");
}

TEST_F(BridgeTest, AChunkedBodyIsCappedAndWithoutTheTokenNeverRead) {
  // 64 MiB offered in 64 KiB chunks; the bridge must stop taking them long before: without
  // the token at once, with it past the 64 KiB cap. Less than 32 MiB can sit in the
  // connection's buffers.
  constexpr std::size_t kOffered = 64u << 20;
  const std::string piece = chunk(std::string(64 * 1024, ' '));
  for (const std::string_view token : {std::string_view("wrong"), kToken}) {
    RawClient raw(port);
    ASSERT_TRUE(raw.connected());
    std::size_t sent = 0;
    bool open = raw.send_all("POST /event?token=" + std::string(token) +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                             "application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    while (open && sent < kOffered) {
      open = raw.send_all(piece);
      sent += open ? piece.size() : 0;
    }
    EXPECT_FALSE(open) << token << ": the whole body was taken";
    EXPECT_LT(sent, kOffered / 2) << token;
  }
  EXPECT_TRUE(events.events().empty());

  // A chunked body within the cap is an ordinary post.
  RawClient raw(port);
  ASSERT_TRUE(raw.send_all("POST /event?token=" + std::string(kToken) +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n"
                           "Connection: close\r\n\r\n" +
                           chunk(R"({"type":)") + chunk(R"("listening"})") + "0\r\n\r\n"));
  for (int i = 0; i < 500 && !raw.closed(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(raw.received().starts_with("HTTP/1.1 200")) << raw.received();
  EXPECT_TRUE(raw.received().ends_with(R"({"ok":true})")) << raw.received();
  EXPECT_EQ(
      events.payloads("web-speech-update"),
      std::vector<std::string>{
          R"({"sessionId":42,"kind":"listening","segments":null,"error":null,"fatal":null})"});
  auto c = client();
  EXPECT_EQ(ctl(c), R"({"run":true,"close":false,"clear":false})");
}

TEST(BridgeUnderLoad, KeepsServingThePageWhileStrangersHoldConnections) {
  // The limits the program runs with: strangers are cut only after ten seconds.
  fakes::EventRecorder events;
  SpeechBridge bridge(kPage);
  const std::uint16_t port = bridge.ensure_started(events).value_or(0);
  ASSERT_NE(port, 0);
  bridge.put_session({nullptr, std::string(kToken), 42});

  // Twelve clients trickle a request a byte at a time, never idle long enough to be dropped
  // as idle, and four connect and say nothing.
  std::vector<std::unique_ptr<RawClient>> strangers;
  for (int i = 0; i < 16; ++i) {
    strangers.push_back(std::make_unique<RawClient>(port));
    ASSERT_TRUE(strangers.back()->connected());
  }
  const std::string slow =
      "GET /ctl HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(200, 'a') + "\r\n\r\n";
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    for (std::size_t at = 0; at < slow.size() && !done.load(); ++at) {
      for (int i = 0; i < 12; ++i)
        (void)strangers[i]->send_all(slow.substr(at, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));

  // The page's poll, its page and its post, each on a fresh connection.
  const auto fresh = [&] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(5, 0);
    return c;
  };
  for (int i = 0; i < 3; ++i) {
    auto c = fresh();
    auto r = c.Get("/ctl?token=" + std::string(kToken));
    EXPECT_EQ(r ? r->body : "no answer", R"({"run":true,"close":false,"clear":false})") << i;
  }
  auto c = fresh();
  auto page = c.Get("/speech?token=" + std::string(kToken));
  EXPECT_EQ(page ? page->body : "no answer", kPage);
  auto posted =
      c.Post("/event?token=" + std::string(kToken), R"({"type":"cycle-end"})", "application/json");
  EXPECT_EQ(posted ? posted->body : "no answer", R"({"ok":true})");
  done.store(true);
  trickle.join();
  // None of the strangers was answered: they were held, not served.
  for (auto &stranger : strangers)
    EXPECT_EQ(stranger->received(), "");
}

TEST_F(BridgeTest, ThePagesPollsKeepTheirConnection) {
  // Every poll on a new connection would queue behind whatever others hold.
  RawClient raw(port);
  ASSERT_TRUE(raw.connected());
  const std::string poll =
      "GET /ctl?token=" + std::string(kToken) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  bool closed = false;
  for (int i = 0; i < 3 && !closed; ++i)
    closed = !raw.send_all(poll) || raw.closed_within(std::chrono::milliseconds(300));
  EXPECT_FALSE(closed) << raw.received();
  std::size_t answers = 0;
  for (std::size_t at = 0; (at = raw.received().find(R"({"run":true,"close":false,"clear":false})",
                                                     at)) != std::string::npos;
       ++at)
    ++answers;
  EXPECT_EQ(answers, 3u) << raw.received();
  EXPECT_EQ(raw.received().find("Connection: close"), std::string::npos) << raw.received();
}

TEST(BridgePageKey, IsServedOnceInsideThePageAndProvesEveryAnswer) {
  constexpr std::string_view page = R"(<meta name="bridge-key" content="%BRIDGE_KEY%"><p>page)";
  const std::string t = "token=" + std::string(kToken);
  fakes::EventRecorder events;
  SpeechBridge bridge(page);
  const std::uint16_t port = bridge.ensure_started(events).value_or(0);
  ASSERT_NE(port, 0);
  bridge.put_session({nullptr, std::string(kToken), 42});

  httplib::Client c("127.0.0.1", port);
  auto served = c.Get("/speech?" + t + "&lang=bn-BD");
  ASSERT_TRUE(served);
  ASSERT_EQ(served->status, 200);
  const std::string prefix = R"(<meta name="bridge-key" content=")";
  ASSERT_TRUE(served->body.starts_with(prefix)) << served->body;
  const std::string key = served->body.substr(prefix.size(), 32);
  EXPECT_EQ(served->body, prefix + key + R"("><p>page)");
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
  EXPECT_NE(key, kToken);
  // Once: whoever read the token from the browser's command line cannot fetch the key later.
  auto again = c.Get("/speech?" + t);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 404);

  // Every answer to a poll or a post proves the key over the page's nonce and the body.
  const struct {
    std::string method, target, body;
  } proven[] = {
      {"GET", "/ctl?" + t + "&nonce=0f1e2d3c", ""},
      {"POST", "/event?" + t + "&nonce=aa", R"({"type":"listening"})"},
      {"POST", "/event?nonce=bb&" + t, "not json"},
  };
  for (const auto &k : proven) {
    httplib::Request req;
    req.method = k.method;
    req.path = k.target;
    req.body = k.body;
    auto r = c.send(req);
    ASSERT_TRUE(r) << k.target;
    const std::string nonce(*query_param(k.target.substr(k.target.find('?') + 1), "nonce"));
    EXPECT_EQ(r->get_header_value("X-Bridge-Proof"), hmac_sha256_hex(key, nonce + "\n" + r->body))
        << k.target;
  }
  // Without a nonce, or without the session's token, nothing is proven.
  for (const std::string &target : std::vector<std::string>{
           "/ctl?" + t, "/ctl?token=wrong&nonce=0f", "/speech?" + t + "&nonce=0f",
           "/ctl?" + t + "&nonce=" + std::string(MAX_NONCE_BYTES + 1, 'a')}) {
    auto r = c.Get(target);
    ASSERT_TRUE(r) << target;
    EXPECT_FALSE(r->has_header("X-Bridge-Proof")) << target;
  }

  // The next browser's page gets a key of its own.
  bridge.put_session({nullptr, std::string(kOtherToken), 43});
  auto next = c.Get("/speech?token=" + std::string(kOtherToken));
  ASSERT_TRUE(next);
  ASSERT_EQ(next->status, 200);
  EXPECT_NE(next->body.substr(prefix.size(), 32), key);
  bridge.shutdown();
}

#ifndef _WIN32
TEST(BridgeUnderLoad, AnswersEachPollAtOnceWhileAnotherProcessHoldsAThousandConnections) {
  // Short limits, so that a bridge that lets strangers queue the page fails in seconds.
  const BridgeLimits limits{.idle_timeout_seconds = 1,
                            .request_deadline = std::chrono::milliseconds(2000)};
  fakes::EventRecorder events;
  SpeechBridge bridge(kPage, limits);
  const std::uint16_t port = bridge.ensure_started(events).value_or(0);
  ASSERT_NE(port, 0);
  bridge.put_session({nullptr, std::string(kToken), 42});

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t stranger = ::fork();
  ASSERT_GE(stranger, 0);
  if (stranger == 0) {
    // Only system calls here: the parent has threads.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int held = 0;
    for (int i = 0; i < 1000; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
        ++held;
    }
    (void)!::write(ready[1], &held, sizeof held);
    while (true)
      ::pause();
  }
  ::close(ready[1]);
  int held = 0;
  const bool connected = ::read(ready[0], &held, sizeof held) == sizeof held && held == 1000;
  ::close(ready[0]);

  // The page's polls, 400 ms apart, each on a fresh connection as a browser may open.
  std::vector<long long> waits;
  for (int i = 0; connected && i < 8; ++i) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    const auto asked = std::chrono::steady_clock::now();
    auto r = c.Get("/ctl?token=" + std::string(kToken));
    waits.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - asked)
                        .count());
    EXPECT_EQ(r ? r->body : "no answer", R"({"run":true,"close":false,"clear":false})") << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  ::kill(stranger, SIGKILL);
  ::waitpid(stranger, nullptr, 0);
  ASSERT_TRUE(connected);
  for (std::size_t i = 0; i < waits.size(); ++i)
    EXPECT_LT(waits[i], limits.request_deadline.count())
        << "poll " << i << " waited " << waits[i] << " ms";
  bridge.shutdown();
}
#endif

TEST_F(BridgeTest, ARequestThatTricklesIsCutAtItsDeadline) {
  // Faster than the idle limit, slower than the 2 s deadline allows: 200 bytes take 10 s.
  RawClient raw(port);
  ASSERT_TRUE(raw.connected());
  const std::string request = "GET /ctl?token=" + std::string(kToken) +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(120, 'a') +
                              "\r\n\r\n";
  bool cut = false;
  for (std::size_t at = 0; at < request.size() && !cut; ++at) {
    cut = !raw.send_all(request.substr(at, 1)) || raw.closed();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(cut || raw.closed()) << "the whole request was taken";
  EXPECT_EQ(raw.received().find("200 OK"), std::string::npos) << raw.received();
  // The bridge serves on.
  auto c = client();
  EXPECT_EQ(ctl(c), R"({"run":true,"close":false,"clear":false})");
}

// The program's own idle limit and deadline: a client of a busy machine may pause between
// its requests for longer than the quick limits allow.
class BridgeWithProgramLimits : public BridgeTest {
protected:
  BridgeWithProgramLimits() : BridgeTest(BridgeLimits{.max_body_bytes = 64 * 1024}) {}
};

TEST_F(BridgeWithProgramLimits, ServesSeveralKeepAliveClientsAtOnceAndDropsIdleConnections) {
  // An idle connection that never sends a request must not hold up the others...
  RawClient idle(port);
  ASSERT_TRUE(idle.connected());

  constexpr int kClients = 6;
  constexpr int kRounds = 40;
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&] {
      auto c = client();
      for (int round = 0; round < kRounds; ++round) {
        if (ctl(c) == R"({"run":true,"close":false,"clear":false})")
          ++good;
        auto r = c.Post("/event?token=" + std::string(kToken), R"({"type":"cycle-end"})",
                        "application/json");
        if (r && r->body == R"({"ok":true})")
          ++good;
      }
    });
  for (auto &t : threads)
    t.join();
  EXPECT_EQ(good.load(), kClients * kRounds * 2);
  EXPECT_EQ(events.payloads("web-speech-update").size(), std::size_t(kClients * kRounds));

  // ...and is closed by the bridge once its idle time is up.
  EXPECT_TRUE(idle.closed_within(std::chrono::seconds(10)));
  EXPECT_EQ(idle.received(), "");
}

TEST(BridgeStart, StartsOneServerAndKeepsItsPort) {
  fakes::EventRecorder events;
  SpeechBridge bridge(kPage);
  EXPECT_EQ(bridge.port(), std::nullopt);
  std::vector<std::uint16_t> ports(4);
  std::vector<std::thread> threads;
  for (auto &p : ports)
    threads.emplace_back([&] { p = bridge.ensure_started(events).value_or(0); });
  for (auto &t : threads)
    t.join();
  ASSERT_NE(ports[0], 0);
  for (auto p : ports)
    EXPECT_EQ(p, ports[0]);
  EXPECT_EQ(bridge.port(), ports[0]);
}

TEST(SpeechCommands, SetTheRunFlagAndRequestAClear) {
  SpeechBridge bridge(kPage);
  fakes::EventRecorder events;
  fakes::FakeProcessLauncher launcher;
  SpeechServices speech{bridge, events, launcher, {}, {}};
  fakes::CommandScope scope;
  scope.services.speech = &speech;
  EXPECT_TRUE(bridge.running());
  EXPECT_EQ(scope.call("set_web_speech_running", json{{"running", false}}), json(nullptr));
  EXPECT_FALSE(bridge.running());
  EXPECT_EQ(scope.call("set_web_speech_running", json{{"running", "true"}}).error(),
            "invalid args `running` for command `set_web_speech_running`: invalid type: string "
            "\"true\", expected a boolean");
  EXPECT_EQ(scope.call("set_web_speech_running", json::object()).error(),
            "invalid args `running` for command `set_web_speech_running`: command "
            "set_web_speech_running missing required key running");
  EXPECT_FALSE(bridge.running());
  EXPECT_EQ(scope.call("clear_web_speech"), json(nullptr));
  EXPECT_TRUE(bridge.clear_pending());
}

TEST(SpeechPage, IsCompiledIn) {
  const std::string_view page = embedded_speech_page();
  EXPECT_TRUE(page.starts_with("<!doctype html>"));
  EXPECT_NE(page.find("/ctl"), std::string_view::npos);
}

} // namespace
} // namespace tovk::speech
