#include "ai/chat.h"

#include <array>
#include <cstdlib>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "base/utf8.h"
#include "humanize/humanize.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/text.h"
#include "support/url.h"

namespace tovk::ai {
namespace {

using nlohmann::json;

constexpr std::string_view LOG_TARGET = "tovk_lib::ai";

constexpr std::string_view FINDINGS_INSTRUCTION =
    "Use these deterministic findings as targeted rewrite guidance. They are advisory; "
    "preserve meaning and do not invent facts.";

bool is_success(long status) {
  return status >= 200 && status <= 299;
}

// A usage count: an integer from 0 to 2^32 - 1 (12.0 and -1 are not counts).
std::optional<std::uint32_t> read_count(const json &usage, const char *key) {
  auto it = usage.find(key);
  if (it == usage.end() || !it->is_number_integer())
    return std::nullopt;
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    if (v <= std::numeric_limits<std::uint32_t>::max())
      return static_cast<std::uint32_t>(v);
    return std::nullopt;
  }
  auto v = it->get<std::int64_t>();
  if (v >= 0 && v <= static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
    return static_cast<std::uint32_t>(v);
  return std::nullopt;
}

} // namespace

nlohmann::ordered_json to_json(const ChatReply &reply) {
  return {{"content", reply.content}, {"tokens_used", reply.tokens_used}};
}

json chat_message_to_value(const ChatMessage &m) {
  return json{{"content", m.content}, {"role", m.role}};
}

json image_message_to_value(std::string_view role, std::string_view text,
                            std::string_view png_base64) {
  json parts = json::array();
  parts.push_back(json{{"text", text}, {"type", "text"}});
  parts.push_back(
      json{{"image_url", json{{"url", fmt::format("data:image/png;base64,{}", png_base64)}}},
           {"type", "image_url"}});
  return json{{"content", std::move(parts)}, {"role", role}};
}

json chat_request_body(json messages, const ChatBodyOptions &options) {
  json body = {
      {"max_tokens", options.max_tokens},
      {"messages", std::move(messages)},
      {"model", CHAT_MODEL},
      {"reasoning_effort", "none"},
      {"reasoning_format", "hidden"},
      {"temperature", options.temperature},
  };
  if (options.stream) {
    body["stream"] = true;
    body["stream_options"] = json{{"include_usage", true}};
  }
  return body;
}

std::string write_request_body(const json &body) {
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::expected<std::vector<HttpHeader>, std::string> chat_request_headers(std::string_view api_key) {
  const std::string_view key = text::trim(api_key);
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7f)
      return std::unexpected(std::string(INVALID_API_KEY));
  return std::vector<HttpHeader>{
      {"Authorization", fmt::format("Bearer {}", key)},
      {"Content-Type", "application/json"},
  };
}

std::expected<HttpResponse, HttpError> post_chat_body(const AiEndpoint &endpoint,
                                                      std::string_view api_key, const json &body) {
  auto headers = chat_request_headers(api_key);
  if (!headers)
    return std::unexpected(HttpError{HttpErrorKind::invalid_request, std::move(headers.error())});
  HttpRequest request{
      endpoint.chat_completions_url(), std::move(*headers), write_request_body(body), {}};
  auto response = endpoint.http().post(request);
  if (response)
    TOVK_LOG_DEBUG(LOG_TARGET, "The AI service answered with status {}.", response->status);
  else
    TOVK_LOG_DEBUG(LOG_TARGET, "The AI service could not be reached: {}", response.error().message);
  return response;
}

std::string body_text(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  for (std::size_t pos = 0; pos < body.size();)
    utf8::append(out, utf8::decode_next(body, pos));
  return out;
}

std::optional<TokenUsage> read_token_usage(const json &response) {
  if (!response.is_object())
    return std::nullopt;
  auto it = response.find("usage");
  if (it == response.end() || !it->is_object())
    return std::nullopt;
  auto prompt = read_count(*it, "prompt_tokens");
  auto completion = read_count(*it, "completion_tokens");
  auto total = read_count(*it, "total_tokens");
  if (!prompt || !completion || !total)
    return std::nullopt;
  return TokenUsage{*prompt, *completion, *total};
}

std::expected<CompletionResult, std::string> read_completion_body(std::string_view body,
                                                                  std::string_view empty_error) {
  auto parsed = tovk::json::parse_json_text(body, tovk::json::DuplicateKeys::keep_last);
  if (!parsed)
    return std::unexpected(
        fmt::format("The AI service's answer is not valid JSON: {}.", parsed.error()));
  const json &doc = *parsed;

  const json *content = nullptr;
  if (doc.is_object()) {
    auto choices = doc.find("choices");
    if (choices != doc.end() && choices->is_array() && !choices->empty() &&
        (*choices)[0].is_object()) {
      const json &first = (*choices)[0];
      auto message = first.find("message");
      if (message != first.end() && message->is_object()) {
        auto c = message->find("content");
        if (c != message->end())
          content = &*c;
      }
    }
  }
  if (content == nullptr || !content->is_string())
    return std::unexpected(std::string(FAILED_TO_PARSE_RESPONSE));

  std::string answer = strip_reasoning(content->get_ref<const std::string &>());
  if (answer.empty())
    return std::unexpected(std::string(empty_error));
  return CompletionResult{std::move(answer), read_token_usage(doc)};
}

std::string findings_message(const std::vector<HumanizeFinding> &findings,
                             std::string_view language) {
  json list = json::array();
  for (const auto &f : findings)
    list.push_back(humanize_finding_to_value(f));
  const json message = {
      {"findings", std::move(list)},
      {"instruction", FINDINGS_INSTRUCTION},
      {"language", language},
      {"source_commit", source_commit()},
      {"type", "humanize_issue_report"},
  };
  return write_request_body(message);
}

std::vector<ChatMessage>
build_transform_messages(std::string_view input_text, std::string_view system_prompt,
                         const std::optional<std::vector<HumanizeFinding>> &findings) {
  std::vector<ChatMessage> messages;
  messages.push_back({"system", std::string(system_prompt)});
  if (findings)
    messages.push_back(
        {"user", findings_message(*findings, humanize::detect_text_language(input_text))});
  messages.push_back({"user", std::string(input_text)});
  return messages;
}

std::optional<std::string> loopback_base_url(std::string_view value) {
  constexpr std::string_view scheme = "http://";
  if (!value.starts_with(scheme))
    return std::nullopt;
  const auto parsed = url::parse_url(value);
  // A port of its own and nothing else beside the host: no user, path, query or fragment.
  if (!parsed || !parsed->port || !parsed->username.empty() || !parsed->password.empty() ||
      parsed->query || parsed->fragment ||
      (parsed->path.size() > 1 || (parsed->path.size() == 1 && !parsed->path[0].empty())))
    return std::nullopt;
  if (parsed->host != "127.0.0.1" && parsed->host != "localhost")
    return std::nullopt;
  return fmt::format("{}{}:{}", scheme, parsed->host, *parsed->port);
}

const std::string &service_base_url() {
  static const std::string url = [] {
    const char *raw = std::getenv(std::string(BASE_URL_ENV).c_str());
    if (raw == nullptr)
      return std::string(AI_SERVICE_BASE_URL);
    if (auto local = loopback_base_url(raw)) {
      TOVK_LOG_INFO(LOG_TARGET, "AI requests go to {} ({} is set)", *local, BASE_URL_ENV);
      return *local;
    }
    TOVK_LOG_WARN(LOG_TARGET,
                  "{} is ignored: only http://127.0.0.1:PORT or "
                  "http://localhost:PORT is accepted",
                  BASE_URL_ENV);
    return std::string(AI_SERVICE_BASE_URL);
  }();
  return url;
}

std::string strip_reasoning(std::string_view text) {
  static constexpr std::string_view open = "<think>";
  static constexpr std::string_view close = "</think>";
  std::string s(text);
  for (;;) {
    const auto start = s.find(open);
    if (start == std::string::npos)
      break;
    const auto end = s.find(close, start + open.size());
    if (end == std::string::npos) {
      s.erase(start);
      break;
    }
    s.erase(start, end + close.size() - start);
  }
  return std::string(text::trim(s));
}

std::expected<CompletionResult, std::string>
request_chat_completion(const CompletionRequest &request, const AiEndpoint &endpoint) {
  json messages = json::array();
  for (const auto &m :
       build_transform_messages(request.input_text, request.system_prompt, request.findings))
    messages.push_back(chat_message_to_value(m));
  const json body =
      chat_request_body(std::move(messages), {.temperature = 0.3, .max_tokens = 2048});

  auto response = post_chat_body(endpoint, request.api_key, body);
  const auto status_error = [](long status, std::string_view body_text) {
    return fmt::format("Groq API reached but returned error (status {}): {}",
                       http_status_text(status), body_text);
  };
  if (!response) {
    // An error answer whose body broke off is still reported by its status.
    const long status = response.error().status;
    if (status != 0 && !is_success(status))
      return std::unexpected(status_error(status, UNKNOWN_API_ERROR));
    return std::unexpected(std::move(response.error().message));
  }
  if (!is_success(response->status))
    return std::unexpected(status_error(response->status, body_text(response->body)));
  return read_completion_body(response->body, EMPTY_RESPONSE);
}

std::expected<ChatMessage, std::string> chat_message_from_value(const json &v) {
  ChatMessage m;
  const std::array fields = {
      tovk::json::field("role", m.role, tovk::json::read_string),
      tovk::json::field("content", m.content, tovk::json::read_string),
  };
  if (auto r = tovk::json::read_record(v, "ChatMessage", fields); !r)
    return std::unexpected(std::move(r.error()));
  return m;
}

std::expected<std::vector<ChatMessage>, std::string> chat_messages_from_value(const json &v) {
  return tovk::json::read_vector<ChatMessage>(v, chat_message_from_value);
}

std::string write_chat_reply_json(const ChatReply &reply) {
  std::string out = "{\"content\":";
  write_json_string(out, reply.content);
  out += fmt::format(",\"tokens_used\":{}}}", reply.tokens_used);
  return out;
}

} // namespace tovk::ai
