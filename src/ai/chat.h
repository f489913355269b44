#pragma once
// The chat-completions client: the wire format every request to the AI service uses,
// the one non-streamed completion of transforms and translations, and the chat records
// that cross the command boundary.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/http_client.h"
#include "state/records.h"

namespace tovk::ai {

inline constexpr std::string_view AI_SERVICE_BASE_URL = "https://api.groq.com";
inline constexpr std::string_view CHAT_COMPLETIONS_PATH = "/openai/v1/chat/completions";
inline constexpr std::string_view CHAT_MODEL = "qwen/qwen3.6-27b";

// Error texts of this module, shown to the user as they stand.
inline constexpr std::string_view UNKNOWN_API_ERROR = "Unknown API error";
inline constexpr std::string_view FAILED_TO_PARSE_RESPONSE = "Failed to parse Groq response";
inline constexpr std::string_view EMPTY_RESPONSE = "Groq returned an empty response";
inline constexpr std::string_view INVALID_API_KEY =
    "The API key holds characters that cannot be sent to the AI service.";

struct ChatMessage {
  std::string role;
  std::string content;
  bool operator==(const ChatMessage &) const = default;
};

struct ChatReply {
  std::string content;
  std::uint32_t tokens_used = 0;
  bool operator==(const ChatReply &) const = default;
};
// {"content": ..., "tokens_used": ...}
nlohmann::ordered_json to_json(const ChatReply &reply);

struct TokenUsage {
  std::uint32_t prompt_tokens = 0;
  std::uint32_t completion_tokens = 0;
  std::uint32_t total_tokens = 0;
  bool operator==(const TokenUsage &) const = default;
};

struct CompletionRequest {
  std::string input_text{};
  std::string system_prompt{};
  std::string api_key{};
  std::optional<std::vector<HumanizeFinding>> findings{}; // the humanize mode only
};

struct CompletionResult {
  std::string content; // reasoning removed, trimmed, never empty
  std::optional<TokenUsage> usage;
  // What callers count: the reported total, 0 when the service reported none.
  std::uint32_t tokens() const { return usage ? usage->total_tokens : 0; }
  bool operator==(const CompletionResult &) const = default;
};

// The environment variable that points the whole program at a local stand-in of the
// service (tests of the real program); only loopback addresses are taken.
inline constexpr std::string_view BASE_URL_ENV = "TOVK_AI_BASE_URL";

// "http://127.0.0.1:PORT" or "http://localhost:PORT" (one trailing "/" allowed and
// dropped) -> that address; anything else, none. Pure.
std::optional<std::string> loopback_base_url(std::string_view value);

// The service's address: AI_SERVICE_BASE_URL, or the loopback address in BASE_URL_ENV.
// Read on the first call, which logs the override or its refusal once. Any thread.
const std::string &service_base_url();

// Where requests go. The default is the real service over the shared client; tests
// point it at a local fake with a client of their own.
struct AiEndpoint {
  std::string base_url{service_base_url()};
  const HttpClient *client = nullptr; // none: http_client()

  const HttpClient &http() const { return client ? *client : http_client(); }
  std::string chat_completions_url() const { return base_url + std::string(CHAT_COMPLETIONS_PATH); }
};

// ---- Wire format, shared by every chat-completions request -----------------------------

struct ChatBodyOptions {
  double temperature = 0.3;
  int max_tokens = 2048;
  bool stream = false; // adds "stream" and "stream_options" {"include_usage": true}
};

// {"content", "role"} with string content.
nlohmann::json chat_message_to_value(const ChatMessage &m);
// A message whose content is a text part followed by a PNG image part.
nlohmann::json image_message_to_value(std::string_view role, std::string_view text,
                                      std::string_view png_base64);
// The request body: the common keys and the options. Objects keep their members in
// byte order of their keys, which is the order they go on the wire in.
nlohmann::json chat_request_body(nlohmann::json messages, const ChatBodyOptions &options);
// The body as compact JSON text (invalid UTF-8 is replaced, never thrown on).
std::string write_request_body(const nlohmann::json &body);

// The headers of a chat request: the bearer key (trimmed; never logged or put in an
// error text) and the JSON content type. Fails with INVALID_API_KEY when the trimmed
// key holds control characters, which could forge headers.
std::expected<std::vector<HttpHeader>, std::string> chat_request_headers(std::string_view api_key);

// POSTs a chat body. Any status is an answer; it fails with the HTTP client's error (its
// `status` set when an answer began but its body could not be read) or, before anything is
// sent, with INVALID_API_KEY. Never logs the key.
std::expected<HttpResponse, HttpError>
post_chat_body(const AiEndpoint &endpoint, std::string_view api_key, const nlohmann::json &body);

// A response body as text: invalid UTF-8 replaced by U+FFFD.
std::string body_text(std::string_view body);

// The usage record when "usage" is an object whose three counts are all integers
// from 0 to 4294967295; otherwise none.
std::optional<TokenUsage> read_token_usage(const nlohmann::json &response);

// Reads a whole 2xx answer: not JSON -> the decode error text; no string at
// choices[0].message.content -> FAILED_TO_PARSE_RESPONSE; nothing left after
// strip_reasoning -> `empty_error`.
std::expected<CompletionResult, std::string> read_completion_body(std::string_view body,
                                                                  std::string_view empty_error);

// ---- Transforms -------------------------------------------------------------------------

// The marker of this build in the findings message: 40 lowercase hex digits.
std::string_view source_commit();

// The findings message of a humanize request, as compact JSON text with members in
// key order. `language` is "en", "bn" or "mixed".
std::string findings_message(const std::vector<HumanizeFinding> &findings,
                             std::string_view language);

// system, then (when findings are given, even none) the findings message, then the input.
std::vector<ChatMessage>
build_transform_messages(std::string_view input_text, std::string_view system_prompt,
                         const std::optional<std::vector<HumanizeFinding>> &findings);

// Removes "<think>" ... "</think>" blocks (an unclosed one cuts the rest) and trims
// Unicode white space. Pure.
std::string strip_reasoning(std::string_view text);

// One non-streamed completion (temperature 0.3, max_tokens 2048). Errors: the HTTP
// client's text; "Groq API reached but returned error (status 429 Too Many Requests):
// BODY"; FAILED_TO_PARSE_RESPONSE; EMPTY_RESPONSE. Never retried. Blocks the calling
// thread for up to the client's limit; any thread.
std::expected<CompletionResult, std::string>
request_chat_completion(const CompletionRequest &request, const AiEndpoint &endpoint = {});

// ---- Chat records at the command boundary ----------------------------------------------

// An object with string "role" and "content" (other keys ignored) or an array of the
// two; errors as the record readers give them ("missing field `content`", ...).
std::expected<ChatMessage, std::string> chat_message_from_value(const nlohmann::json &v);
// A JSON array of messages; the first bad element refuses the whole list.
std::expected<std::vector<ChatMessage>, std::string>
chat_messages_from_value(const nlohmann::json &v);
// {"content":"...","tokens_used":N}
std::string write_chat_reply_json(const ChatReply &reply);

} // namespace tovk::ai
