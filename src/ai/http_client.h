#pragma once
// The one HTTPS client of the program (libcurl). Every request to the AI service goes
// through it; connections are kept open between requests, each used by one request at a
// time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovk::ai {

inline constexpr std::chrono::milliseconds HTTP_TIMEOUT{30'000};
// The most bytes of one answer's body, streamed or whole. The longest answer asked for is
// 2,048 tokens; written as JSON escapes that is a few hundred KiB, and a stream's framing
// of every piece adds as much again: 2 MiB leaves twice that. A larger body is not an
// answer; reading it on would only hold memory and the windows that show it.
inline constexpr std::size_t HTTP_MAX_BODY_BYTES = 2 * 1024 * 1024;

struct HttpClientOptions {
  // Overall limit of one exchange: connecting, sending, the status and the whole body
  // (a streamed body included). Tests inject a short one.
  std::chrono::milliseconds timeout = HTTP_TIMEOUT;
  std::size_t max_body_bytes = HTTP_MAX_BODY_BYTES;
};

struct HttpHeader {
  std::string name;
  std::string value;
};

// One field of a multipart/form-data body. A field with a file name is a file part.
struct MultipartField {
  std::string name;
  std::string data;
  std::string filename;     // empty: a plain field
  std::string content_type; // empty: none sent
};

struct HttpRequest {
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;                      // sent as is
  std::vector<MultipartField> multipart; // when not empty, sent instead of `body`
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Why an exchange failed; callers branch on it, users see only `message`.
enum class HttpErrorKind {
  invalid_request, // a header that cannot be sent, a malformed address
  connect,         // no connection or TLS failure
  timeout,         // the overall limit ran out
  transport,       // the connection broke while sending or reading
  cancelled,       // the body handler asked to stop, or the client was closed
  too_large,       // the body outgrew the client's bound
};

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::transport;
  std::string message; // never holds header values
  long status = 0;     // the status already received when reading the body failed, else 0
};

// Receives the body in blocks as they arrive, with the response status. Returning false
// stops the exchange (it then fails with HttpErrorKind::cancelled).
using BodyBlockHandler = std::function<bool(long status, std::string_view block)>;

class HttpClient {
public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient &) = delete;
  HttpClient &operator=(const HttpClient &) = delete;

  // POSTs the request and reads the whole body. Any status is a response; only the
  // exchange itself fails. Blocks the calling thread; any thread, concurrently.
  std::expected<HttpResponse, HttpError> post(const HttpRequest &request) const;

  // POSTs the request and hands each body block to `on_block` as it arrives. Returns the
  // status once the body has ended normally. Blocks; any thread, concurrently.
  std::expected<long, HttpError> post_streamed(const HttpRequest &request,
                                               const BodyBlockHandler &on_block) const;

  std::chrono::milliseconds timeout() const;

  // Aborts every exchange in flight at once (each fails with HttpErrorKind::cancelled)
  // and fails every later one the same way, without sending it. For the program's stop.
  // Any thread.
  void close();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The shared client, built on the first call (concurrent first calls build it once).
// Aborts the process when libcurl cannot be set up.
HttpClient &http_client();

// "429 Too Many Requests"; a code without a standard reason phrase gets
// "<unknown status code>".
std::string http_status_text(long status);

} // namespace tovk::ai
