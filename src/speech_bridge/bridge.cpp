#include "speech_bridge/bridge.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_set>
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <fmt/format.h>
#include <microhttpd.h>

#include "support/hmac.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/uuid.h"

namespace tovk::speech {

namespace {

BridgeReply reply(std::string_view body, std::string_view type, int status = 200) {
  return {status, std::string(type), std::string(body), {}};
}

BridgeReply not_found() {
  return reply(NOT_FOUND_BODY, JSON_CONTENT_TYPE, 404);
}

// The path and the query of a request target, split at its first '?'.
std::pair<std::string_view, std::string_view> split_target(std::string_view target) {
  const std::size_t mark = target.find('?');
  return {target.substr(0, mark),
          mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1)};
}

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
//
// libmicrohttpd, polled from a thread of our own: every connection is served from one loop,
// the request line and headers are in before anything of the body is read, and each body
// arrives in pieces (chunked ones decoded) so that the cap holds whatever the framing.
// Between two rounds of the loop no connection is being handled, so a connection past its
// deadline can be cut there (its socket shut down; the library then closes it).

namespace {

using Clock = std::chrono::steady_clock;

// One client connection, from its opening to its close.
struct Connection {
  MHD_socket fd = MHD_INVALID_SOCKET;
  Clock::time_point deadline;
  std::uint64_t opened = 0; // order of arrival
  bool cut = false;
  // It has sent a request with the session's token: the page's own, cut last.
  bool trusted = false;
  // The request being read: its raw target (never decoded), and its body once wanted.
  std::string target;
  std::string body;
  bool reading_body = false;
  // The answer to a request without a body, sent once the library has taken the request
  // whole: an answer queued while the headers are the last thing read closes the connection.
  std::optional<BridgeReply> pending;
};

// The longest the loop sleeps with no deadline due: a stop that could not wake it is seen
// by then.
constexpr std::int32_t kLongestWaitMs = 5000;

void cut_connection(MHD_socket fd) {
#ifdef _WIN32
  ::shutdown(fd, SD_BOTH);
#else
  ::shutdown(fd, SHUT_RDWR);
#endif
}

MHD_Result send_reply(MHD_Connection *connection, const BridgeReply &out) {
  MHD_Response *response = MHD_create_response_from_buffer(
      out.body.size(), const_cast<char *>(out.body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response)
    return MHD_NO;
  MHD_add_response_header(response, "Content-Type", out.content_type.c_str());
  if (!out.proof.empty())
    MHD_add_response_header(response, std::string(PROOF_HEADER).c_str(), out.proof.c_str());
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(out.status), response);
  MHD_destroy_response(response);
  return queued;
}

// The library's own limit, past which it leaves connections in the listen queue: ours, and
// room for those cut by make_room that the library has not closed yet (it closes them in
// its next round).
unsigned connection_room(const BridgeLimits &limits) {
  return limits.max_connections * 2 + 16;
}

// Whether the request says a body follows (a length above zero, or a transfer coding).
bool declares_body(MHD_Connection *connection) {
  const char *length =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  const char *coding =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
  return coding || (length && std::string_view(length) != "0");
}

// A declared Content-Length above `cap` (an unreadable one counts as above).
bool declared_too_long(MHD_Connection *connection, std::size_t cap) {
  const char *length =
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  if (!length)
    return false;
  std::uint64_t value = 0;
  const char *end = length + std::strlen(length);
  const auto [ptr, ec] = std::from_chars(length, end, value);
  return ec != std::errc() || ptr != end || value > cap;
}

} // namespace

struct SpeechBridge::Server {
  SpeechBridge &bridge;
  BridgeLimits limits;
  MHD_Daemon *daemon = nullptr;
  std::uint16_t port = 0;
  std::thread thread;
  std::atomic<bool> stopping{false};
  // Touched only by the library's callbacks and the loop, all on the server thread.
  std::unordered_set<Connection *> connections;
  std::uint64_t arrivals = 0;

  Server(SpeechBridge &b, BridgeLimits l) : bridge(b), limits(l) {}
  ~Server() {
    if (daemon)
      MHD_stop_daemon(daemon);
    for (Connection *c : connections)
      delete c;
  }

  static void on_connection(void *cls, MHD_Connection *connection, void **socket_context,
                            MHD_ConnectionNotificationCode code) {
    auto &self = *static_cast<Server *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      auto *c = new Connection;
      if (const MHD_ConnectionInfo *info =
              MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
        c->fd = info->connect_fd;
      c->deadline = Clock::now() + self.limits.request_deadline;
      c->opened = ++self.arrivals;
      self.connections.insert(c);
      *socket_context = c;
      self.make_room();
    } else if (auto *c = static_cast<Connection *>(*socket_context)) {
      self.connections.erase(c);
      delete c;
      *socket_context = nullptr;
    }
  }

  // Past the limit, cuts the oldest connection that has not shown the token (or, when every
  // one has, the oldest): the newest, which may be the page's, is always read.
  void make_room() {
    std::size_t live = 0;
    Connection *oldest_stranger = nullptr;
    Connection *oldest = nullptr;
    for (Connection *c : connections) {
      if (c->cut)
        continue;
      ++live;
      if (!oldest || c->opened < oldest->opened)
        oldest = c;
      if (!c->trusted && (!oldest_stranger || c->opened < oldest_stranger->opened))
        oldest_stranger = c;
    }
    if (live <= limits.max_connections)
      return;
    Connection *victim = oldest_stranger ? oldest_stranger : oldest;
    victim->cut = true;
    cut_connection(victim->fd);
  }

  // Called with the raw target of each request before the library splits and decodes it.
  static void *on_request_line(void *, const char *uri, MHD_Connection *connection) {
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto *c = info ? static_cast<Connection *>(info->socket_context) : nullptr;
    if (c) {
      c->target = uri ? uri : "";
      c->body.clear();
      c->reading_body = false;
    }
    return c;
  }

  static MHD_Result on_request(void *cls, MHD_Connection *connection, const char *,
                               const char *method, const char *, const char *upload_data,
                               std::size_t *upload_data_size, void **request_context) {
    auto &self = *static_cast<Server *>(cls);
    auto *c = static_cast<Connection *>(*request_context);
    if (!c)
      return MHD_NO;
    if (!c->reading_body) {
      if (!c->trusted) {
        const std::string_view query = split_target(c->target).second;
        c->trusted = self.bridge.session_for(query_param(query, "token")).has_value();
      }
      // The headers are in and no byte of the body has been read: the token decides now.
      if (auto early = self.bridge.answer_before_body(method, c->target)) {
        // One that sends a body we do not want is answered now, which closes it; the rest
        // keep their connection for the next request (the page polls several times a second).
        if (declares_body(connection))
          return send_reply(connection, *early);
        c->pending = std::move(early);
        c->reading_body = true;
        return MHD_YES;
      }
      if (declared_too_long(connection, self.limits.max_body_bytes))
        return send_reply(
            connection,
            BridgeReply{413, std::string(JSON_CONTENT_TYPE), std::string(TOO_LARGE_BODY), {}});
      c->reading_body = true;
      return MHD_YES;
    }
    if (c->pending) {
      if (*upload_data_size != 0) { // none was declared: nothing to take
        *upload_data_size = 0;
        return MHD_YES;
      }
      return send_reply(connection, *std::exchange(c->pending, std::nullopt));
    }
    if (*upload_data_size != 0) {
      // Past the cap (a chunked body gives no length up front): the connection is closed.
      if (*upload_data_size > self.limits.max_body_bytes - c->body.size())
        return MHD_NO;
      c->body.append(upload_data, *upload_data_size);
      *upload_data_size = 0;
      return MHD_YES;
    }
    return send_reply(connection, self.bridge.handle(method, c->target, c->body));
  }

  // An answered request gives the connection a fresh deadline for its next one.
  static void on_request_done(void *cls, MHD_Connection *, void **request_context,
                              MHD_RequestTerminationCode) {
    auto &self = *static_cast<Server *>(cls);
    if (auto *c = static_cast<Connection *>(*request_context)) {
      c->deadline = Clock::now() + self.limits.request_deadline;
      c->target.clear();
      std::string().swap(c->body);
      c->reading_body = false;
      c->pending.reset();
    }
  }

  void run() {
#ifdef __linux__
    pthread_setname_np(pthread_self(), "speech-bridge");
#endif
    while (!stopping.load()) {
      const Clock::time_point now = Clock::now();
      Clock::time_point next = Clock::time_point::max();
      for (Connection *c : connections) {
        if (c->cut)
          continue;
        if (c->deadline <= now) {
          c->cut = true;
          cut_connection(c->fd);
        } else {
          next = std::min(next, c->deadline);
        }
      }
      std::int32_t wait = kLongestWaitMs;
      if (next != Clock::time_point::max()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        wait = static_cast<std::int32_t>(std::clamp<long long>(left, 0, kLongestWaitMs));
      }
      if (MHD_run_wait(daemon, wait) != MHD_YES)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Makes the loop look at `stopping` now: a connection of our own wakes its wait.
  void wake() const {
    const MHD_socket fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd == MHD_INVALID_SOCKET)
      return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
#ifdef _WIN32
    ::closesocket(fd);
#else
    ::close(fd);
#endif
  }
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
  server->stopping.store(true);
  server->wake();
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

  const auto failed = [](std::string_view why) {
    return std::unexpected(fmt::format("The local voice bridge could not start: {}", why));
  };
  auto server = std::make_unique<Server>(*this, limits_);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Polled by our own loop (no thread of the library's); no log of its own.
  server->daemon = MHD_start_daemon(
      MHD_USE_AUTO, 0, nullptr, nullptr, &Server::on_request, server.get(), MHD_OPTION_SOCK_ADDR,
      reinterpret_cast<const sockaddr *>(&addr), MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(limits_.idle_timeout_seconds), MHD_OPTION_CONNECTION_LIMIT,
      connection_room(limits_), MHD_OPTION_NOTIFY_CONNECTION, &Server::on_connection, server.get(),
      MHD_OPTION_URI_LOG_CALLBACK, &Server::on_request_line, server.get(),
      MHD_OPTION_NOTIFY_COMPLETED, &Server::on_request_done, server.get(), MHD_OPTION_END);
  if (!server->daemon)
    return failed("no loopback port could be bound");
  const MHD_DaemonInfo *bound = MHD_get_daemon_info(server->daemon, MHD_DAEMON_INFO_BIND_PORT);
  if (!bound || bound->port == 0)
    return failed("no loopback port could be bound");
  server->port = bound->port;
  events_.store(&events);
  try {
    server->thread = std::thread([s = server.get()] { s->run(); });
  } catch (const std::system_error &e) {
    return failed(e.what());
  }
  const std::uint16_t port = server->port;
  server_ = std::move(server);
  port_.store(port);
  return port;
}

// ---- Sessions ----------------------------------------------------------------------------

std::optional<SpeechBridgeSession> SpeechBridge::put_session(SpeechBridgeSession session) {
  const bool watched = session.process != nullptr;
  if (session.page_key.empty())
    session.page_key = new_bridge_token();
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
          (void)events->broadcast(WEB_SPEECH_UPDATE_EVENT,
                                  browser_gone_update_json(id, EXITED_KIND));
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

std::optional<SpeechBridge::TokenHolder>
SpeechBridge::session_for(std::optional<std::string_view> token) const {
  if (!token || token->empty())
    return std::nullopt;
  std::lock_guard lock(session_mutex_);
  if (!session_ || session_->token != *token)
    return std::nullopt;
  return TokenHolder{session_->session_id, session_->page_key};
}

std::optional<std::string> SpeechBridge::claim_page(std::string_view token) {
  if (token.empty())
    return std::nullopt;
  std::lock_guard lock(session_mutex_);
  if (!session_ || session_->token != token || session_->page_served)
    return std::nullopt;
  session_->page_served = true;
  return session_->page_key;
}

// ---- Requests ----------------------------------------------------------------------------

std::optional<BridgeReply> SpeechBridge::answer_before_body(std::string_view method,
                                                            std::string_view target) {
  const auto [path, query] = split_target(target);
  if (method == "POST" && path == "/event" && session_for(query_param(query, "token")))
    return std::nullopt;
  return handle(method, target, {});
}

BridgeReply SpeechBridge::handle(std::string_view method, std::string_view target,
                                 std::string_view body) {
  const auto [path, query] = split_target(target);
  const std::optional<std::string_view> token = query_param(query, "token");
  const std::optional<TokenHolder> session = session_for(token);
  // Proves to the page that this answer comes from its bridge.
  const auto proven = [&](BridgeReply out) {
    const std::optional<std::string_view> nonce = query_param(query, "nonce");
    if (session && nonce && !nonce->empty() && nonce->size() <= MAX_NONCE_BYTES)
      out.proof = hmac_sha256_hex(session->page_key, fmt::format("{}\n{}", *nonce, out.body));
    return out;
  };

  if (method == "GET" && path == "/ctl") {
    if (!session)
      return reply(CLOSING_CONTROL_BODY, JSON_CONTENT_TYPE);
    const bool run = running_.load();
    const bool clear = clear_requested_.exchange(false);
    return proven(reply(fmt::format(R"({{"run":{},"close":false,"clear":{}}})", run, clear),
                        JSON_CONTENT_TYPE));
  }
  if (!session)
    return not_found();
  if (method == "GET" && path == "/speech") {
    const std::optional<std::string> key = claim_page(*token);
    if (!key)
      return not_found();
    std::string page(page_);
    if (const std::size_t at = page.find(BRIDGE_KEY_MARKER); at != std::string::npos)
      page.replace(at, BRIDGE_KEY_MARKER.size(), *key);
    return reply(page, HTML_CONTENT_TYPE);
  }
  if (method == "POST" && path == "/event") {
    auto update = web_speech_update_json(session->session_id, body);
    if (update) {
      if (host::EventEmitter *events = events_.load())
        (void)events->broadcast(WEB_SPEECH_UPDATE_EVENT, *update);
    } else if (update.error().fault == json::JsonFault::too_deep) {
      return proven(reply(TOO_DEEP_BODY, JSON_CONTENT_TYPE, 400));
    }
    return proven(reply(EVENT_OK_BODY, JSON_CONTENT_TYPE));
  }
  return not_found();
}

SpeechBridge &speech_bridge() {
  static SpeechBridge bridge(embedded_speech_page());
  return bridge;
}

// ---- Commands ----------------------------------------------------------------------------

} // namespace tovk::speech
