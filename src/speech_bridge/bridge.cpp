#include "speech_bridge/bridge.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <httplib.h>

#include "support/json_read.h"
#include "support/log.h"
#include "support/uuid.h"

namespace tovk::speech {

namespace {

BridgeReply reply(std::string_view body, std::string_view type, int status = 200) {
  return {status, std::string(type), std::string(body)};
}

BridgeReply not_found() {
  return reply(NOT_FOUND_BODY, JSON_CONTENT_TYPE, 404);
}

// Every method goes to one handler, which routes on the raw target itself: the server's
// own routing decodes the path and the query, which the bridge must not.
constexpr const char *kAnyPath = R"([\s\S]*)";

} // namespace

std::string new_bridge_token() {
  std::string token = new_uuid_v4();
  std::erase(token, '-');
  return token;
}

std::optional<std::string_view> query_param(std::string_view query, std::string_view key) {
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    if (const std::size_t eq = piece.find('='); eq != std::string_view::npos)
      if (piece.substr(0, eq) == key)
        return piece.substr(eq + 1);
    if (amp == std::string_view::npos)
      return std::nullopt;
    query.remove_prefix(amp + 1);
  }
}

std::expected<std::string, json::JsonError> web_speech_update_json(std::uint64_t session_id,
                                                                   std::string_view body) {
  // Ordered, so that what the page posted keeps its key order on the way through.
  auto parsed = json::parse_bounded_json<nlohmann::ordered_json>(body);
  if (!parsed)
    return std::unexpected(std::move(parsed.error()));
  const nlohmann::ordered_json &posted = *parsed;
  nlohmann::ordered_json update;
  update["sessionId"] = session_id;
  const bool object = posted.is_object();
  const auto field = [&](const char *key) -> nlohmann::ordered_json {
    if (!object)
      return nullptr;
    auto it = posted.find(key);
    return it == posted.end() ? nlohmann::ordered_json(nullptr) : *it;
  };
  const auto type = field("type");
  update["kind"] = type.is_string() ? type : nlohmann::ordered_json("unknown");
  update["segments"] = field("segments");
  update["error"] = field("error");
  update["fatal"] = field("fatal");
  return update.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string browser_gone_update_json(std::uint64_t session_id, std::string_view kind) {
  nlohmann::ordered_json update;
  update["sessionId"] = session_id;
  update["kind"] = kind;
  update["segments"] = nullptr;
  update["error"] = nullptr;
  update["fatal"] = nullptr;
  return update.dump();
}

// ---- The server ------------------------------------------------------------------------

struct SpeechBridge::Server {
  httplib::Server http;
  std::thread thread;
  std::atomic<bool> finished{false};
};

SpeechBridge::SpeechBridge(std::string_view page, BridgeLimits limits)
    : page_(page), limits_(limits) {}

SpeechBridge::~SpeechBridge() {
  shutdown();
}

void SpeechBridge::shutdown() {
  {
    std::lock_guard lock(watch_mutex_);
    watch_stop_ = true;
  }
  watch_wake_.notify_all();
  if (watcher_.joinable())
    watcher_.join();
  std::unique_ptr<Server> server;
  {
    std::lock_guard lock(start_mutex_);
    server = std::move(server_);
  }
  if (!server)
    return;
  // A stop asked before the thread is listening would be lost, and the join would hang.
  while (!server->http.is_running() && !server->finished.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server->http.stop();
  if (server->thread.joinable())
    server->thread.join();
}

std::optional<std::uint16_t> SpeechBridge::port() const {
  const int port = port_.load();
  if (port == 0)
    return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

std::expected<std::uint16_t, std::string> SpeechBridge::ensure_started(host::EventEmitter &events) {
  if (auto known = port())
    return *known;
  std::lock_guard lock(start_mutex_);
  if (auto known = port())
    return *known;

  auto server = std::make_unique<Server>();
  httplib::Server &http = server->http;
  http.set_payload_max_length(limits_.max_body_bytes);
  http.set_keep_alive_timeout(limits_.idle_timeout_seconds);
  http.set_read_timeout(limits_.idle_timeout_seconds, 0);
  http.set_write_timeout(limits_.idle_timeout_seconds, 0);
  const auto answer = [this](const httplib::Request &req, httplib::Response &res) {
    const BridgeReply out = handle(req.method, req.target, req.body);
    res.status = out.status;
    res.set_content(out.body, out.content_type.c_str());
  };
  http.Get(kAnyPath, answer);
  http.Post(kAnyPath, answer);
  http.Put(kAnyPath, answer);
  http.Patch(kAnyPath, answer);
  http.Delete(kAnyPath, answer);
  http.Options(kAnyPath, answer);

  const int bound = http.bind_to_any_port("127.0.0.1");
  if (bound <= 0)
    return std::unexpected(fmt::format("The local voice bridge could not start: {}",
                                       "no loopback port could be bound"));
  events_.store(&events);
  try {
    server->thread = std::thread([&http, &finished = server->finished] {
      http.listen_after_bind();
      finished.store(true);
    });
  } catch (const std::system_error &e) {
    return std::unexpected(fmt::format("The local voice bridge could not start: {}", e.what()));
  }
  server_ = std::move(server);
  port_.store(bound);
  return static_cast<std::uint16_t>(bound);
}

// ---- Sessions ----------------------------------------------------------------------------

std::optional<SpeechBridgeSession> SpeechBridge::put_session(SpeechBridgeSession session) {
  const bool watched = session.process != nullptr;
  std::optional<SpeechBridgeSession> old;
  {
    std::lock_guard lock(session_mutex_);
    old = std::move(session_);
    session_ = std::move(session);
  }
  if (watched) {
    // Under the watcher's lock, so that a watcher about to sleep sees the session first.
    std::lock_guard lock(watch_mutex_);
    if (!watch_stop_ && !watcher_.joinable())
      watcher_ = std::thread([this] { watch_browsers(); });
    watch_wake_.notify_all();
  }
  return old;
}

std::optional<SpeechBridgeSession> SpeechBridge::take_session_of(std::string_view owner) {
  std::lock_guard lock(session_mutex_);
  if (!session_ || session_->owner != owner)
    return std::nullopt;
  std::optional<SpeechBridgeSession> out = std::move(session_);
  session_.reset();
  return out;
}

void SpeechBridge::watch_browsers() {
  std::unique_lock lock(watch_mutex_);
  while (!watch_stop_) {
    std::shared_ptr<host::ChildProcess> process;
    std::uint64_t id = 0;
    {
      std::lock_guard session_lock(session_mutex_);
      if (session_ && session_->process) {
        process = session_->process;
        id = session_->session_id;
      }
    }
    if (!process) {
      watch_wake_.wait(lock);
      continue;
    }
    const auto started = std::chrono::steady_clock::now();
    lock.unlock();
    const auto ended = process->wait_for(EXIT_CHECK_INTERVAL);
    lock.lock();
    if (ended && *ended) {
      // Still the session: nobody stopped it, it ended by itself.
      std::optional<SpeechBridgeSession> gone;
      {
        std::lock_guard session_lock(session_mutex_);
        if (session_ && session_->process == process)
          gone = std::exchange(session_, std::nullopt);
      }
      if (gone) {
        lock.unlock();
        TOVK_LOG_WARN("tovk_lib::speech_bridge", "The voice browser ended by itself (exit code {})",
                      **ended);
        if (host::EventEmitter *events = events_.load())
          (void)events->broadcast(WEB_SPEECH_UPDATE_EVENT, browser_gone_update_json(id, EXITED_KIND));
        lock.lock();
      }
      continue;
    }
    // A process that cannot be waited on is looked at again after the interval.
    watch_wake_.wait_until(lock, started + EXIT_CHECK_INTERVAL, [this] { return watch_stop_; });
  }
}

std::optional<SpeechBridgeSession> SpeechBridge::take_session(std::optional<std::uint64_t> id) {
  std::lock_guard lock(session_mutex_);
  if (!session_ || (id && *id != session_->session_id))
    return std::nullopt;
  std::optional<SpeechBridgeSession> out = std::move(session_);
  session_.reset();
  return out;
}

std::optional<std::uint64_t> SpeechBridge::session_id() const {
  std::lock_guard lock(session_mutex_);
  if (!session_)
    return std::nullopt;
  return session_->session_id;
}

std::optional<std::uint64_t>
SpeechBridge::session_for(std::optional<std::string_view> token) const {
  if (!token || token->empty())
    return std::nullopt;
  std::lock_guard lock(session_mutex_);
  if (!session_ || session_->token != *token)
    return std::nullopt;
  return session_->session_id;
}

// ---- Requests ----------------------------------------------------------------------------

BridgeReply SpeechBridge::handle(std::string_view method, std::string_view target,
                                 std::string_view body) {
  const std::size_t mark = target.find('?');
  const std::string_view path = target.substr(0, mark);
  const std::string_view query =
      mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  const std::optional<std::uint64_t> session = session_for(query_param(query, "token"));

  if (method == "GET" && path == "/ctl") {
    if (!session)
      return reply(CLOSING_CONTROL_BODY, JSON_CONTENT_TYPE);
    const bool run = running_.load();
    const bool clear = clear_requested_.exchange(false);
    return reply(fmt::format(R"({{"run":{},"close":false,"clear":{}}})", run, clear),
                 JSON_CONTENT_TYPE);
  }
  if (!session)
    return not_found();
  if (method == "GET" && path == "/speech")
    return reply(page_, HTML_CONTENT_TYPE);
  if (method == "POST" && path == "/event") {
    auto update = web_speech_update_json(*session, body);
    if (update) {
      if (host::EventEmitter *events = events_.load())
        (void)events->broadcast(WEB_SPEECH_UPDATE_EVENT, *update);
    } else if (update.error().fault == json::JsonFault::too_deep) {
      return reply(TOO_DEEP_BODY, JSON_CONTENT_TYPE, 400);
    }
    return reply(EVENT_OK_BODY, JSON_CONTENT_TYPE);
  }
  return not_found();
}

SpeechBridge &speech_bridge() {
  static SpeechBridge bridge(embedded_speech_page());
  return bridge;
}

// ---- Commands ----------------------------------------------------------------------------

std::expected<nlohmann::json, std::string>
set_web_speech_running_command(SpeechBridge &bridge, const nlohmann::json &args) {
  const json::CommandArgs in("set_web_speech_running", args);
  auto running = in.get("running", json::read_bool);
  if (!running)
    return std::unexpected(running.error());
  bridge.set_running(*running);
  return nlohmann::json(nullptr);
}

std::expected<nlohmann::json, std::string> clear_web_speech_command(SpeechBridge &bridge) {
  bridge.request_clear();
  return nlohmann::json(nullptr);
}

} // namespace tovk::speech
