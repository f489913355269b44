#pragma once
// The local HTTP bridge between the hidden speech browser and the program: it serves the
// speech page, answers the page's control polls with the run and clear flags, and turns
// every event the page posts into "web-speech-update". Only requests that carry the token
// of the browser running now are served; the token travels in the page's URL alone.
//
// The page in turn trusts only this bridge: the URL (readable by any local process through
// /proc) is no secret, so the page gets a key of its own inside the page itself, handed
// out once per session, and every answer to a poll or a post proves the key with an
// HMAC over the page's fresh nonce and the body. A process that binds the port after the
// program died cannot make that proof, and the page stops at its first answer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "host/event_emitter.h"
#include "host/processes.h"
#include "support/json_text.h"

namespace tovk::speech {

inline constexpr std::string_view WEB_SPEECH_UPDATE_EVENT = "web-speech-update";
inline constexpr std::string_view JSON_CONTENT_TYPE = "application/json; charset=utf-8";
inline constexpr std::string_view HTML_CONTENT_TYPE = "text/html; charset=utf-8";
inline constexpr std::string_view CLOSING_CONTROL_BODY = R"({"run":false,"close":true})";
inline constexpr std::string_view NOT_FOUND_BODY = R"({"error":"not-found"})";
inline constexpr std::string_view EVENT_OK_BODY = R"({"ok":true})";
// A posted event nested deeper than json::MAX_JSON_DEPTH is refused with 400 and this.
inline constexpr std::string_view TOO_DEEP_BODY = R"({"error":"nested-too-deeply"})";

// A body above this, however it is sent, is refused: a declared length at once with 413,
// a chunked one by closing the connection once the cap is passed (the page's posts are
// small).
inline constexpr std::size_t MAX_BODY_BYTES = 1024 * 1024;
// Where the served page gets its key (the page's copy holds this in place of one).
inline constexpr std::string_view BRIDGE_KEY_MARKER = "%BRIDGE_KEY%";
// The answer's proof: HMAC-SHA-256 under the page's key of the request's "nonce", a line
// feed and the body, in lowercase hex. Only answers to requests with the session's token
// and a nonce carry it.
inline constexpr std::string_view PROOF_HEADER = "X-Bridge-Proof";
inline constexpr std::size_t MAX_NONCE_BYTES = 128;

// A connection that sends nothing for this long is dropped.
inline constexpr int IDLE_TIMEOUT_SECONDS = 5;
// A connection must deliver each whole request, and take its answer, within this from its
// opening or its previous answer; one that trickles is dropped when it is up.
inline constexpr std::chrono::milliseconds REQUEST_DEADLINE{10'000};
// Connections held at once. Every connection is taken from the listen queue at once; past
// this, the oldest one that has not yet shown the session's token is cut, so however many
// connections strangers hold or open, the page's own is read as soon as it arrives.
inline constexpr unsigned MAX_CONNECTIONS = 128;
inline constexpr std::string_view TOO_LARGE_BODY = R"({"error":"too-large"})";
// The kind of the update sent for a browser that ended by itself (it refused to start,
// crashed, or lacks a speech service): its page could not say so.
inline constexpr std::string_view EXITED_KIND = "exited";
// How often the running browser is looked at when its process cannot be waited on.
inline constexpr std::chrono::milliseconds EXIT_CHECK_INTERVAL{250};

struct BridgeLimits {
  std::size_t max_body_bytes = MAX_BODY_BYTES;
  int idle_timeout_seconds = IDLE_TIMEOUT_SECONDS;
  std::chrono::milliseconds request_deadline = REQUEST_DEADLINE;
  unsigned max_connections = MAX_CONNECTIONS;
};

// One hidden browser: its process, the token its page carries, the number the web
// interface chose for this run, and the window whose page started it.
struct SpeechBridgeSession {
  std::shared_ptr<host::ChildProcess> process;
  std::string token; // 32 lowercase hex digits
  std::uint64_t session_id = 0;
  std::string owner; // a window label; empty when unknown
  // The page's own key (put_session makes one when empty), and whether the page holding it
  // has been served: it is served once.
  std::string page_key;
  bool page_served = false;
};

struct BridgeReply {
  int status = 200;
  std::string content_type;
  std::string body;
  std::string proof; // PROOF_HEADER's value; empty: none
  bool operator==(const BridgeReply &) const = default;
};

// A fresh token: a random version-4 UUID as 32 lowercase hex digits, no hyphens.
std::string new_bridge_token();

// The value of the first `key=` piece of `query` (pieces split at '&', each at its first
// '='; pieces without '=' are skipped). Nothing is decoded. Pure.
std::optional<std::string_view> query_param(std::string_view query, std::string_view key);

// The payload of "web-speech-update" for a posted body: {"sessionId","kind","segments",
// "error","fatal"}, the posted values copied with their key order intact. The error tells
// a body that is not JSON from one nested deeper than json::MAX_JSON_DEPTH. Pure.
std::expected<std::string, json::JsonError> web_speech_update_json(std::uint64_t session_id,
                                                                   std::string_view body);
// The update the program itself sends for a browser that went away: `kind` ("bye",
// "exited") and nulls. Pure.
std::string browser_gone_update_json(std::uint64_t session_id, std::string_view kind);

// The bridge state and its server: one thread polls every connection, so a slow or idle
// client never holds up another. The process-wide instance lives for the run; tests make
// their own. Thread-safe.
class SpeechBridge {
public:
  // `page` is served at "/speech"; it must outlive the bridge.
  explicit SpeechBridge(std::string_view page, BridgeLimits limits = {});
  ~SpeechBridge(); // stops the server and waits for its threads
  SpeechBridge(const SpeechBridge &) = delete;
  SpeechBridge &operator=(const SpeechBridge &) = delete;

  // Starts the server on 127.0.0.1 at a port the system picks, the first time; later
  // calls give the same port. `events` receives "web-speech-update" and must outlive the
  // bridge (or its shutdown). Error "The local voice bridge could not start: {}"; nothing
  // is kept then and the next call tries again. Any thread; concurrent first calls start
  // one server.
  std::expected<std::uint16_t, std::string> ensure_started(host::EventEmitter &events);
  std::optional<std::uint16_t> port() const;
  // Stops the server (process exit; tests). Later requests are refused.
  void shutdown();

  bool running() const { return running_.load(); }
  void set_running(bool running) { running_.store(running); }
  void request_clear() { clear_requested_.store(true); }
  bool clear_pending() const { return clear_requested_.load(); }

  // Puts a session in, giving back the one it replaces; a session without a page key gets a
  // fresh one. From then on its process is
  // watched: when it ends by itself while still the session, the session is taken out and
  // "web-speech-update" of kind EXITED_KIND is sent for its number (through the events
  // given to ensure_started).
  std::optional<SpeechBridgeSession> put_session(SpeechBridgeSession session);
  // Takes the session out when there is one and `id` is none or equal to its number.
  std::optional<SpeechBridgeSession> take_session(std::optional<std::uint64_t> id = std::nullopt);
  // Takes the session out when the window `owner` started it.
  std::optional<SpeechBridgeSession> take_session_of(std::string_view owner);
  // The running session's number, if any.
  std::optional<std::uint64_t> session_id() const;

  // Answers one request as the server does (`target` is the raw request target, query
  // included); a valid "/event" post emits through the events given to ensure_started.
  // "/speech" is answered once per session, with the page key in place of
  // BRIDGE_KEY_MARKER; a second fetch gets 404, so that nobody who read the token from the
  // browser's command line can learn the key after the page has it, or before it without
  // the page then failing to load. Any thread; no lock is held while emitting.
  BridgeReply handle(std::string_view method, std::string_view target, std::string_view body);
  // The answer to a request whose headers are in, when it needs no body: every request but
  // a POST of "/event" with the session's token. The server reads a body only when this
  // gives none.
  std::optional<BridgeReply> answer_before_body(std::string_view method, std::string_view target);

private:
  struct TokenHolder {
    std::uint64_t session_id;
    std::string page_key;
  };
  // The running session when `token` is its token, byte for byte.
  std::optional<TokenHolder> session_for(std::optional<std::string_view> token) const;
  // The page key of the session whose token `token` is, the first time only.
  std::optional<std::string> claim_page(std::string_view token);
  // The watcher's thread: waits on the running browser, reports one that ended by itself.
  void watch_browsers();

  struct Server;
  std::string_view page_;
  BridgeLimits limits_;
  std::atomic<bool> running_{true};
  std::atomic<bool> clear_requested_{false};
  mutable std::mutex session_mutex_;
  std::optional<SpeechBridgeSession> session_;
  mutable std::mutex start_mutex_; // serialises starting; never held by request handling
  std::unique_ptr<Server> server_;
  std::atomic<host::EventEmitter *> events_{nullptr};
  std::atomic<int> port_{0};
  // The watcher, started with the first session that has a process.
  std::mutex watch_mutex_;
  std::condition_variable watch_wake_;
  bool watch_stop_ = false;
  std::thread watcher_;
};

// The speech page compiled into the program.
std::string_view embedded_speech_page();

// The process-wide bridge, serving the embedded page.
SpeechBridge &speech_bridge();

} // namespace tovk::speech
