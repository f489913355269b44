#include "ai/http_client.h"

#include <curl/curl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace tovk::ai {
namespace {

// libcurl's global set-up is not safe to race with other curl calls; do it once.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      std::fputs("tovk: libcurl could not be initialised\n", stderr);
      std::abort();
    }
  });
}

struct SlistDeleter {
  void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
  void operator()(curl_mime *m) const { curl_mime_free(m); }
};

bool has_line_break(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string describe_limit(std::chrono::milliseconds limit) {
  auto ms = limit.count();
  if (ms % 1000 == 0)
    return ms == 1000 ? "1 second" : fmt::format("{} seconds", ms / 1000);
  return fmt::format("{} ms", ms);
}

struct WriteContext {
  CURL *easy = nullptr;
  const BodyBlockHandler *handler = nullptr;
  long status = 0;
  std::size_t received = 0;
  std::size_t limit = 0;
  bool stopped = false;
  bool too_large = false;
  std::exception_ptr error; // a throwing handler must not unwind through libcurl
};

size_t on_body(char *data, size_t size, size_t count, void *user) {
  auto *ctx = static_cast<WriteContext *>(user);
  const size_t n = size * count;
  if (ctx->status == 0)
    curl_easy_getinfo(ctx->easy, CURLINFO_RESPONSE_CODE, &ctx->status);
  if (n > ctx->limit - ctx->received) {
    ctx->too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  ctx->received += n;
  try {
    if (!(*ctx->handler)(ctx->status, std::string_view(data, n))) {
      ctx->stopped = true;
      return CURL_WRITEFUNC_ERROR;
    }
  } catch (...) {
    ctx->error = std::current_exception();
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

std::string describe_size(std::size_t bytes) {
  constexpr std::size_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0)
    return fmt::format("{} MiB", bytes / kMiB);
  return fmt::format("{} bytes", bytes);
}

std::string cancelled_text(std::string_view url) {
  return fmt::format("The request to {} was cancelled.", url);
}

} // namespace

// libcurl keeps live connections in each multi handle, and its manual does not support
// sharing a connection cache between threads. So idle handles wait in a small pool and
// each request borrows one alone: connections are reused, never used by two threads at
// once. DNS answers and TLS sessions, which libcurl can share safely, are shared. A request
// runs its own multi handle, so that close() can wake its wait from another thread.
constexpr std::size_t kIdleHandles = 4;
// How long one wait for the sockets lasts at most; close() ends it sooner.
constexpr int kPollMs = 1000;

struct Handles {
  CURL *easy = nullptr;
  CURLM *multi = nullptr;
};

void cleanup(Handles h) {
  if (h.easy)
    curl_easy_cleanup(h.easy);
  if (h.multi)
    curl_multi_cleanup(h.multi);
}

struct HttpClient::Impl {
  HttpClientOptions options;
  CURLSH *share = nullptr;
  // One lock per kind of shared data, as libcurl asks for concurrent use of a share.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  std::mutex pool_mutex;
  std::vector<Handles> idle;      // most recently used last
  std::vector<CURLM *> in_flight; // woken by close()
  bool closed = false;            // under pool_mutex

  static void lock(CURL *, curl_lock_data data, curl_lock_access, void *user) {
    static_cast<Impl *>(user)->locks[data].lock();
  }
  static void unlock(CURL *, curl_lock_data data, void *user) {
    static_cast<Impl *>(user)->locks[data].unlock();
  }

  bool is_closed() {
    std::lock_guard lock(pool_mutex);
    return closed;
  }

  // Handles of the pool (their connections still open), or new ones; none when the client
  // is closed or libcurl cannot make them. The multi handle counts as in flight.
  Handles borrow() {
    Handles h;
    {
      std::lock_guard lock(pool_mutex);
      if (closed)
        return {};
      if (!idle.empty()) {
        h = idle.back();
        idle.pop_back();
      }
    }
    if (h.easy == nullptr) {
      h = {curl_easy_init(), curl_multi_init()};
      if (h.easy == nullptr || h.multi == nullptr) {
        cleanup(h);
        return {};
      }
    }
    std::lock_guard lock(pool_mutex);
    in_flight.push_back(h.multi);
    return h;
  }

  // Options go back to their defaults; live connections stay with the multi handle.
  void give_back(Handles h) {
    curl_easy_reset(h.easy);
    {
      std::lock_guard lock(pool_mutex);
      std::erase(in_flight, h.multi);
      if (!closed && idle.size() < kIdleHandles) {
        idle.push_back(h);
        return;
      }
    }
    cleanup(h);
  }

  void close() {
    std::lock_guard lock(pool_mutex);
    closed = true;
    for (CURLM *m : in_flight)
      curl_multi_wakeup(m);
  }

  // One request's handles, given back when the request ends.
  struct Lease {
    Impl *impl;
    Handles handles;
    ~Lease() {
      if (handles.easy != nullptr)
        impl->give_back(handles);
    }
  };

  // Runs the transfer on the lease's multi handle until it ends or the client closes.
  // CURLE_ABORTED_BY_CALLBACK when closed.
  CURLcode perform(const Handles &h) {
    if (curl_multi_add_handle(h.multi, h.easy) != CURLM_OK)
      return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (;;) {
      if (is_closed()) {
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      int running = 0;
      if (curl_multi_perform(h.multi, &running) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
      if (running == 0) {
        int left = 0;
        result = CURLE_GOT_NOTHING;
        while (CURLMsg *msg = curl_multi_info_read(h.multi, &left))
          if (msg->msg == CURLMSG_DONE && msg->easy_handle == h.easy)
            result = msg->data.result;
        break;
      }
      if (curl_multi_poll(h.multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
        break;
      }
    }
    curl_multi_remove_handle(h.multi, h.easy);
    return result;
  }
};

HttpClient::HttpClient(HttpClientOptions options) : impl_(std::make_unique<Impl>()) {
  init_curl_once();
  impl_->options = options;
  impl_->share = curl_share_init();
  if (impl_->share == nullptr) {
    std::fputs("tovk: the HTTP client could not be built\n", stderr);
    std::abort();
  }
  curl_share_setopt(impl_->share, CURLSHOPT_LOCKFUNC, &Impl::lock);
  curl_share_setopt(impl_->share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
  curl_share_setopt(impl_->share, CURLSHOPT_USERDATA, impl_.get());
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

HttpClient::~HttpClient() {
  if (!impl_)
    return;
  // Handles go before the share they point at.
  for (Handles h : impl_->idle)
    cleanup(h);
  impl_->idle.clear();
  if (impl_->share)
    curl_share_cleanup(impl_->share);
}

std::chrono::milliseconds HttpClient::timeout() const {
  return impl_->options.timeout;
}

void HttpClient::close() {
  impl_->close();
}

std::expected<HttpResponse, HttpError> HttpClient::post(const HttpRequest &request) const {
  HttpResponse response;
  auto status = post_streamed(request, [&](long, std::string_view block) {
    response.body.append(block);
    return true;
  });
  if (!status)
    return std::unexpected(std::move(status.error()));
  response.status = *status;
  return response;
}

std::expected<long, HttpError> HttpClient::post_streamed(const HttpRequest &request,
                                                         const BodyBlockHandler &on_block) const {
  const std::string &url = request.url;
  for (const auto &h : request.headers) {
    if (has_line_break(h.name) || has_line_break(h.value))
      return std::unexpected(
          HttpError{HttpErrorKind::invalid_request, "A request header holds a line break."});
  }

  Impl::Lease lease{impl_.get(), impl_->borrow()};
  if (lease.handles.easy == nullptr) {
    if (impl_->is_closed())
      return std::unexpected(HttpError{HttpErrorKind::cancelled, cancelled_text(url)});
    return std::unexpected(
        HttpError{HttpErrorKind::transport, "The HTTP client could not start a request."});
  }
  CURL *c = lease.handles.easy;

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  auto add_header = [&](const std::string &line) {
    curl_slist *next = curl_slist_append(headers.get(), line.c_str());
    if (next != nullptr) {
      (void)headers.release();
      headers.reset(next);
    }
  };
  for (const auto &h : request.headers)
    add_header(h.name + ": " + h.value);
  // The request carries only the caller's headers: libcurl would add "Accept: */*",
  // and "Expect: 100-continue" to large bodies (then wait for it).
  add_header("Accept:");
  add_header("Expect:");

  std::unique_ptr<curl_mime, MimeDeleter> mime;
  if (!request.multipart.empty()) {
    mime.reset(curl_mime_init(c));
    for (const auto &f : request.multipart) {
      curl_mimepart *part = curl_mime_addpart(mime.get());
      curl_mime_name(part, f.name.c_str());
      curl_mime_data(part, f.data.data(), f.data.size());
      if (!f.filename.empty())
        curl_mime_filename(part, f.filename.c_str());
      if (!f.content_type.empty())
        curl_mime_type(part, f.content_type.c_str());
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
  }

  WriteContext ctx;
  ctx.easy = c;
  ctx.handler = &on_block;
  ctx.limit = impl_->options.max_body_bytes;
  char error_buffer[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_SHARE, impl_->share);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // timeouts without SIGALRM: we run on many threads
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(impl_->options.timeout.count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &ctx);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
  // A body announced larger than the bound is refused before it is read.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(impl_->options.max_body_bytes));

  const CURLcode rc = impl_->perform(lease.handles);
  if (ctx.error)
    std::rethrow_exception(ctx.error);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (rc == CURLE_OK)
    return status;

  const std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
  HttpError error;
  error.status = status;
  if (ctx.stopped || rc == CURLE_ABORTED_BY_CALLBACK) {
    error.kind = HttpErrorKind::cancelled;
    error.message = cancelled_text(url);
  } else if (ctx.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    error.kind = HttpErrorKind::too_large;
    error.message = fmt::format("The answer from {} was larger than {} and was not read.", url,
                                describe_size(impl_->options.max_body_bytes));
  } else if (rc == CURLE_OPERATION_TIMEDOUT) {
    error.kind = HttpErrorKind::timeout;
    error.message = fmt::format("The request to {} timed out after {}.", url,
                                describe_limit(impl_->options.timeout));
  } else if (rc == CURLE_URL_MALFORMAT || rc == CURLE_UNSUPPORTED_PROTOCOL) {
    error.kind = HttpErrorKind::invalid_request;
    error.message = fmt::format("The address {} cannot be requested: {}.", url, detail);
  } else if (status == 0 &&
             (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
              rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_SSL_CONNECT_ERROR ||
              rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE)) {
    error.kind = HttpErrorKind::connect;
    error.message = fmt::format("Could not connect to {}: {}.", url, detail);
  } else if (status != 0) {
    error.kind = HttpErrorKind::transport;
    error.message = fmt::format("Could not read the response from {}: {}.", url, detail);
  } else {
    error.kind = HttpErrorKind::transport;
    error.message = fmt::format("The request to {} failed: {}.", url, detail);
  }
  return std::unexpected(std::move(error));
}

HttpClient &http_client() {
  // Never destroyed: detached tasks may still be inside a request while the process exits.
  static HttpClient *const client = new HttpClient();
  return *client;
}

std::string http_status_text(long status) {
  struct Phrase {
    long code;
    std::string_view text;
  };
  static constexpr Phrase kPhrases[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {102, "Processing"},
      {103, "Early Hints"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non-Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {207, "Multi-Status"},
      {208, "Already Reported"},
      {226, "IM Used"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {423, "Locked"},
      {424, "Failed Dependency"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {506, "Variant Also Negotiates"},
      {507, "Insufficient Storage"},
      {508, "Loop Detected"},
      {510, "Not Extended"},
      {511, "Network Authentication Required"},
  };
  for (const auto &p : kPhrases)
    if (p.code == status)
      return fmt::format("{} {}", status, p.text);
  return fmt::format("{} <unknown status code>", status);
}

} // namespace tovk::ai
