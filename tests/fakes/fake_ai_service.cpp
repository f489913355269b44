#include "fakes/fake_ai_service.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

namespace tovk::fakes {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

} // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  const std::string wanted = lower(name);
  for (const auto &[k, v] : headers)
    if (lower(k) == wanted)
      return v;
  return std::nullopt;
}

std::vector<std::string> RecordedRequest::header_names() const {
  std::vector<std::string> out;
  for (const auto &[k, v] : headers)
    out.push_back(lower(k));
  return out;
}

nlohmann::json RecordedRequest::json() const {
  return nlohmann::json::parse(body);
}

std::vector<std::string> RecordedRequest::image_urls() const {
  std::vector<std::string> out;
  const auto doc = json();
  for (const auto &m : doc.value("messages", nlohmann::json::array())) {
    if (!m.contains("content") || !m["content"].is_array())
      continue;
    for (const auto &part : m["content"])
      if (part.value("type", "") == "image_url")
        out.push_back(part["image_url"]["url"].get<std::string>());
  }
  return out;
}

ScriptedResponse completion_answer(std::string_view content, std::optional<nlohmann::json> usage) {
  nlohmann::json body = {
      {"id", "chatcmpl-fake"},
      {"object", "chat.completion"},
      {"choices",
       {{{"index", 0},
         {"message", {{"role", "assistant"}, {"content", content}}},
         {"finish_reason", "stop"}}}},
  };
  if (usage)
    body["usage"] = *usage;
  ScriptedResponse r;
  r.body = body.dump();
  return r;
}

nlohmann::json usage_value(unsigned prompt, unsigned completion) {
  return {{"prompt_tokens", prompt},
          {"completion_tokens", completion},
          {"total_tokens", prompt + completion}};
}

std::string stream_delta_event(std::string_view content) {
  nlohmann::json chunk = {{"object", "chat.completion.chunk"},
                          {"choices", {{{"index", 0}, {"delta", {{"content", content}}}}}}};
  return "data: " + chunk.dump() + "\n\n";
}

ScriptedResponse stream_answer(std::vector<std::string> pieces, std::chrono::milliseconds pause) {
  ScriptedResponse r;
  r.content_type = "text/event-stream";
  r.pieces = std::move(pieces);
  r.pause = pause;
  return r;
}

struct FakeAiService::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;

  mutable std::mutex mutex;
  std::condition_variable stopping_cv;
  bool stopping = false;
  std::deque<ScriptedResponse> scripted;
  ScriptedResponse fallback = completion_answer("fallback answer");
  std::optional<ScriptedResponse> stream_fallback;
  std::vector<RecordedRequest> received;

  // Waits `d`, cut short when the service stops. Returns false when stopping.
  bool wait(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex);
    return !stopping_cv.wait_for(lock, d, [this] { return stopping; });
  }

  ScriptedResponse next(RecordedRequest request) {
    std::lock_guard lock(mutex);
    bool stream = false;
    if (stream_fallback) {
      const auto body = nlohmann::json::parse(request.body, nullptr, false);
      stream = body.is_object() && body.contains("stream") && body["stream"] == true;
    }
    received.push_back(std::move(request));
    if (scripted.empty())
      return stream ? *stream_fallback : fallback;
    ScriptedResponse r = std::move(scripted.front());
    scripted.pop_front();
    return r;
  }

  void handle(const httplib::Request &req, httplib::Response &res) {
    RecordedRequest rec{req.method, req.path, {}, req.body, {}, req.remote_port};
    for (const auto &[k, v] : req.headers)
      if (!k.starts_with("REMOTE_") && !k.starts_with("LOCAL_")) // added by the server
        rec.headers.emplace_back(k, v);
    for (const auto &[name, f] : req.files)
      rec.multipart.push_back({f.name, f.filename, f.content_type, f.content});
    const ScriptedResponse answer = next(std::move(rec));

    if (answer.delay.count() > 0 && !wait(answer.delay))
      return;
    res.status = answer.status;
    if (answer.pieces.empty()) {
      res.set_content(answer.body, answer.content_type.c_str());
      return;
    }
    res.set_chunked_content_provider(
        answer.content_type, [this, answer](std::size_t, httplib::DataSink &sink) {
          for (const auto &piece : answer.pieces) {
            if (answer.pause.count() > 0 && !wait(answer.pause))
              return false;
            if (!sink.write(piece.data(), piece.size()))
              return false;
          }
          if (answer.cut_off)
            return false; // the connection closes without the last chunk
          sink.done();
          return true;
        });
  }
};

FakeAiService::FakeAiService() : impl_(std::make_unique<Impl>()) {
  auto handler = [this](const httplib::Request &req, httplib::Response &res) {
    impl_->handle(req, res);
  };
  impl_->server.Post(".*", handler);
  impl_->server.Get(".*", handler);
  // Bounds how long stop() waits for an idle kept-alive connection.
  impl_->server.set_keep_alive_timeout(1);
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0)
    throw std::runtime_error("the fake AI service could not bind a port");
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeAiService::~FakeAiService() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stopping_cv.notify_all();
  impl_->server.stop();
  if (impl_->thread.joinable())
    impl_->thread.join();
}

std::string FakeAiService::base_url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

int FakeAiService::port() const {
  return impl_->port;
}

void FakeAiService::script(ScriptedResponse response) {
  std::lock_guard lock(impl_->mutex);
  impl_->scripted.push_back(std::move(response));
}

void FakeAiService::set_fallback(ScriptedResponse response) {
  std::lock_guard lock(impl_->mutex);
  impl_->fallback = std::move(response);
}

void FakeAiService::set_stream_fallback(ScriptedResponse response) {
  std::lock_guard lock(impl_->mutex);
  impl_->stream_fallback = std::move(response);
}

std::vector<RecordedRequest> FakeAiService::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::size_t FakeAiService::request_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received.size();
}

RecordedRequest FakeAiService::last_request() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->received.empty()) {
    ADD_FAILURE() << "the fake AI service received no request";
    return {};
  }
  return impl_->received.back();
}

} // namespace tovk::fakes
