#pragma once
// Multi-turn questions: the whole follow-up answer of Quick Ask and the result window,
// and the streamed answer of the chat screen, delivered as events to the window that
// asked. Both shape the conversation by the same rules and read the key from the store.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/chat.h"
#include "ai/sse.h"
#include "ai/transform.h"

namespace tovk::ai {

// Characters (Unicode scalar values) kept of one message, counted after trimming.
inline constexpr std::size_t MAX_FOLLOWUP_MESSAGE_CHARS = 16'000;
// Messages sent after the system message; a longer conversation keeps its first message
// and its last MAX_FOLLOWUP_MESSAGES - 1.
inline constexpr std::size_t MAX_FOLLOWUP_MESSAGES = 24;

extern const std::string_view FOLLOWUP_PROMPT;
extern const std::string_view FOLLOWUP_STREAM_PROMPT;

inline constexpr std::string_view NO_GROQ_KEY = "No Groq API key is configured.";
inline constexpr std::string_view EMPTY_CONVERSATION = "The conversation is empty.";
inline constexpr std::string_view EMPTY_FOLLOWUP_RESPONSE =
    "Groq returned an empty follow-up response";

inline constexpr std::string_view CHAT_STREAM_CHUNK_EVENT = "chat-stream-chunk";
inline constexpr std::string_view CHAT_STREAM_DONE_EVENT = "chat-stream-done";
inline constexpr std::string_view CHAT_STREAM_ERROR_EVENT = "chat-stream-error";

// The conversation as it is sent (without the system message): NO_GROQ_KEY when the key
// is blank (checked first); only roles "user" and "assistant" (exact); contents trimmed
// and cut to MAX_FOLLOWUP_MESSAGE_CHARS; blank ones dropped; EMPTY_CONVERSATION when none
// is left; the first and the last 23 of a longer one. Pure.
std::expected<std::vector<ChatMessage>, std::string>
followup_conversation(std::string_view api_key, const std::vector<ChatMessage> &messages);

// One whole follow-up answer. With an image, the first kept message goes as a user
// message of a text part and the PNG part. Errors: the conversation's, the HTTP client's
// text, "Groq Follow-up API error: BODY", FAILED_TO_PARSE_RESPONSE,
// EMPTY_FOLLOWUP_RESPONSE. Blocks; any thread.
std::expected<CompletionResult, std::string>
ask_followup(const std::vector<ChatMessage> &messages, std::string_view api_key,
             const std::optional<std::string> &png_base64, const AiEndpoint &endpoint = {});

// Reads a streamed chat answer as it arrives: hands every non-empty delta content to
// `on_chunk` as soon as its line is complete and keeps the last reported total. Lines
// that are not data, "[DONE]" and payloads that do not parse are skipped; a payload
// nested deeper than the JSON bound is refused, and nothing after it is read.
class ChatStreamReader {
public:
  using ChunkHandler = std::function<void(std::string_view content)>;
  explicit ChatStreamReader(ChunkHandler on_chunk) : on_chunk_(std::move(on_chunk)) {}

  void feed(std::string_view block);
  // The "total_tokens" of the last non-null "usage" (0 when it held none that fits 32
  // bits), 0 when no usage came.
  std::uint32_t last_total() const { return last_total_; }
  // Why the stream was refused ("The AI service's answer is not valid JSON: recursion
  // limit exceeded at ..."), or none.
  const std::optional<std::string> &refusal() const { return refusal_; }

private:
  void handle_payload(std::string_view payload);

  SseLineSplitter splitter_;
  ChunkHandler on_chunk_;
  std::uint32_t last_total_ = 0;
  std::optional<std::string> refusal_;
};

// ---- Commands (spawned on the async runtime) ---------------------------------------------

// ask_followup_question: ask_followup without an image; the reported tokens are added to
// this run's token count. Errors: the store's text, ask_followup's.
std::expected<ChatReply, std::string>
ask_followup_question(const AiServices &services, const std::vector<ChatMessage> &messages);
// ask_result_followup_question: the same with the press's screen image, when it holds one.
std::expected<ChatReply, std::string>
ask_result_followup_question(const AiServices &services, const std::vector<ChatMessage> &messages);

// stream_chat: streams the answer to the window `window_label` only, as
// "chat-stream-chunk" (each piece), then "chat-stream-done" (the total tokens, added to
// this run's token count) once the body has ended. Every failure after the store was opened is
// also sent as "chat-stream-error"; the store's own failure is only returned. Failed
// emits are ignored. Blocks until the stream ends; any thread.
std::expected<void, std::string> stream_chat(const AiServices &services,
                                             std::string_view window_label,
                                             const std::vector<ChatMessage> &messages);

} // namespace tovk::ai
