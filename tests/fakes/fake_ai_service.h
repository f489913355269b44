#pragma once
// An OpenAI-compatible stand-in for the AI service, served on 127.0.0.1 at a free port
// inside the test process. Each request is recorded and answered by the next scripted
// response (status, body, delay, or a server-sent event stream written in pieces with
// pauses, optionally cut off). Thread-safe; requests are served concurrently.
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovk::fakes {

struct RecordedFile {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers; // sorted by name, any case
  std::string body;                                         // raw bytes, key order intact
  std::vector<RecordedFile> multipart;                      // parts of a multipart form
  int remote_port = 0; // the client's end of the connection: equal ports, one connection

  // The value of the first header of that name (any case), or none.
  std::optional<std::string> header(std::string_view name) const;
  // Every header name, lower-cased.
  std::vector<std::string> header_names() const;
  nlohmann::json json() const; // the body parsed; throws when it is not JSON
  // The data addresses of the image parts of every message, in order.
  std::vector<std::string> image_urls() const;
};

struct ScriptedResponse {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0}; // before anything is sent
  // When not empty, the body is sent chunked, piece by piece, waiting `pause` before each
  // piece; `body` is then unused.
  std::vector<std::string> pieces;
  std::chrono::milliseconds pause{0};
  bool cut_off = false; // after the pieces, drop the connection instead of ending the body
};

// A 200 answer whose choices[0].message.content is `content`; `usage`, when given, is
// put at the top level as it stands (so tests can send malformed usage).
ScriptedResponse completion_answer(std::string_view content,
                                   std::optional<nlohmann::json> usage = std::nullopt);
// {"prompt_tokens": p, "completion_tokens": c, "total_tokens": p + c}
nlohmann::json usage_value(unsigned prompt, unsigned completion);
// One server-sent event line with a streamed delta: "data: {...}\n\n".
std::string stream_delta_event(std::string_view content);
// A streamed answer (text/event-stream) made of these pieces.
ScriptedResponse stream_answer(std::vector<std::string> pieces,
                               std::chrono::milliseconds pause = std::chrono::milliseconds(0));

class FakeAiService {
public:
  FakeAiService();
  ~FakeAiService();
  FakeAiService(const FakeAiService &) = delete;
  FakeAiService &operator=(const FakeAiService &) = delete;

  // "http://127.0.0.1:PORT", no trailing slash.
  std::string base_url() const;
  int port() const;

  // Answers are used in the order scripted; with none left, the fallback answers.
  void script(ScriptedResponse response);
  void set_fallback(ScriptedResponse response);
  // With none scripted left, answers a request asking for a stream ("stream": true) in
  // place of the fallback.
  void set_stream_fallback(ScriptedResponse response);

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  RecordedRequest last_request() const; // fails the test when none was received

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace tovk::fakes
