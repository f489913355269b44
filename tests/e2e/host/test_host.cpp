// The browser test host: serves the embedded interface on 127.0.0.1 and answers the
// pages' commands with the real command router over fakes of the desktop, so browser
// tests drive the real backend. Events reach the pages as server-sent events.
//
//   tovk_test_host [--port N] [--data DIR]
// Prints "ready http://127.0.0.1:PORT DIR" once it listens; ends on SIGTERM or SIGINT.
// Test-only routes: POST /__test/emit {"event", "payload", "window"?} sends an event as
// the backend would; GET /__test/opened lists the addresses given to the URL opener;
// GET /__test/speech gives the running speech browser's session number (or null) and the
// command lines of every launch; POST /__test/speech-exit ends the last launched browser
// as if it had exited by itself.
// The Bangla input engine runs for real over the built-in data, its user files in DIR.
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "fakes/clipboard_fake.h"
#include "fakes/desktop_fake.h"
#include "fakes/keyboard_fake.h"
#include "fakes/secret_store_fake.h"
#include "fakes/shell_services_fake.h"
#include "fakes/shortcuts_fake.h"
#include "fakes/window_host_fake.h"
#include "host/bridge.h"
#include "host/host.h"
#include "host/linux/app_origin.h"
#include "phonetic/engine_worker.h"
#include "shell/page_commands.h"
#include "shell/services.h"
#include "shell/windows.h"
#include "speech_bridge/bridge.h"
#include "support/paths.h"
#include <tovk_ui_files.h>

namespace {

using namespace tovk;
using Json = nlohmann::json;

// One thread runs every posted task in order: the command bodies that run "on the loop
// thread" in the program run here.
class QueueLoop final : public host::EventLoop {
public:
  QueueLoop() : thread_([this] { work(); }) {}
  ~QueueLoop() override {
    quit(0);
    thread_.join();
  }
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    if (stopped_)
      return;
    tasks_.push_back(std::move(task));
    ready_.notify_one();
  }
  bool on_loop_thread() const override { return std::this_thread::get_id() == thread_.get_id(); }
  int run() override { return 0; }
  void quit(int) override {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    ready_.notify_one();
  }

private:
  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stopped_ || !tasks_.empty(); });
        if (tasks_.empty())
          return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopped_ = false;
  std::thread thread_;
};

// Event streams of the open pages, by window label.
class SseEvents final : public host::EventEmitter {
public:
  struct Stream {
    std::string label;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> pending;
    bool closed = false;
  };

  std::shared_ptr<Stream> open(std::string label) {
    auto stream = std::make_shared<Stream>();
    stream->label = std::move(label);
    std::lock_guard lock(mutex_);
    streams_.push_back(stream);
    return stream;
  }
  void close_all() {
    std::lock_guard lock(mutex_);
    for (auto &s : streams_) {
      std::lock_guard inner(s->mutex);
      s->closed = true;
      s->ready.notify_all();
    }
  }

protected:
  std::expected<void, std::string> do_broadcast(std::string_view event,
                                                std::string_view payload) override {
    deliver(std::nullopt, event, payload);
    return {};
  }
  std::expected<void, std::string> do_emit_to(std::string_view label, std::string_view event,
                                              std::string_view payload) override {
    deliver(label, event, payload);
    return {};
  }

private:
  void deliver(std::optional<std::string_view> label, std::string_view event,
               std::string_view payload) {
    const std::string line =
        "data: " +
        Json{{"event", std::string(event)}, {"payload", Json::parse(payload, nullptr, false)}}
            .dump() +
        "\n\n";
    std::lock_guard lock(mutex_);
    std::erase_if(streams_, [](const auto &s) {
      std::lock_guard inner(s->mutex);
      return s->closed;
    });
    for (auto &s : streams_) {
      if (label && s->label != *label)
        continue;
      std::lock_guard inner(s->mutex);
      s->pending.push_back(line);
      s->ready.notify_all();
    }
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<Stream>> streams_;
};

// The desktop of the test host: the loop thread, fake windows and monitors, and events
// that go to the pages' event streams.
class TestHost final : public host::Host {
public:
  host::EventLoop &loop() override { return loop_; }
  host::WindowHost &windows() override { return windows_; }
  host::EventEmitter &events() override { return events_; }
  host::Monitors &monitors() override { return monitors_; }
  SseEvents &sse() { return events_; }

private:
  QueueLoop loop_;
  fakes::FakeMonitors monitors_;
  fakes::FakeWindowHost windows_{loop_, monitors_};
  SseEvents events_;
};

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The page as the test host serves it: the HTTP transport and the bridge shim come first.
std::string test_index(std::string_view index) {
  std::string page(index);
  const auto head = page.find("<head>");
  const std::string scripts =
      "<script src=\"/__test/transport.js\"></script><script src=\"/bridge/shim.js\"></script>";
  if (head == std::string::npos)
    return scripts + page;
  return page.insert(head + 6, scripts);
}

httplib::Server *g_server = nullptr;
void stop_on_signal(int) {
  if (g_server)
    g_server->stop();
}

} // namespace

int main(int argc, char **argv) {
  int port = 0;
  std::filesystem::path data;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--port")
      port = std::stoi(argv[i + 1]);
    else if (flag == "--data")
      data = argv[i + 1];
  }
  if (data.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tovk-browser-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    data = tmpl;
  }
  std::filesystem::create_directories(data);
  paths::set_base_dirs_for_tests(data, data / "state");
  install_secret_store(std::make_shared<fakes::FakeSecretStore>());

  const std::string transport = read_file(TOVK_TEST_TRANSPORT_JS);
  TestHost host;
  shell::AppServices services(host);
  // The program's wiring over fakes, each kept at hand for the test routes.
  fakes::FakeUrlOpener *opener = nullptr;
  fakes::FakeProcessLauncher *speech_launcher = nullptr;
  shell::ServiceFactories make;
  make.clipboard = [] { return std::make_unique<fakes::FakeClipboard>(); };
  make.launch_at_login = [] { return std::make_unique<fakes::FakeLaunchAtLogin>(); };
  make.url_opener = [&opener] {
    auto made = std::make_unique<fakes::FakeUrlOpener>();
    opener = made.get();
    return made;
  };
  make.notifier = [] { return std::make_unique<fakes::FakeNotifier>(); };
  make.desktop = [] { return std::make_unique<fakes::FakeDesktop>(); };
  // A browser has no screen of the desktop to give: every capture fails.
  make.screen_capture = [] {
    auto capture = std::make_unique<fakes::FakeScreenCapture>();
    capture->fail_capture("the browser tests have no screen");
    return capture;
  };
  // Saves check and register shortcuts as the program does, over in-memory grabs.
  make.shortcuts = [] { return std::make_unique<fakes::FakeShortcuts>(); };
  make.keyboard = fakes::keyboard_factory(std::make_shared<fakes::KeyEventLog>());
  // The speech browser never runs: its launches are recorded, and the tests send the
  // speech page's "web-speech-update" events themselves.
  make.process_launcher = [&speech_launcher] {
    auto made = std::make_unique<fakes::FakeProcessLauncher>();
    speech_launcher = made.get();
    return made;
  };
  make.speech_browsers = [self = std::filesystem::canonical("/proc/self/exe")] {
    return std::vector<host::BrowserCandidate>{{self, "chrome"}};
  };
  make.local_data_dir = [data]() -> std::expected<std::filesystem::path, std::string> {
    return data / "state";
  };

  // Set-up as the program does it: the declared windows, the first-run settings, then the
  // services.
  const bool set_up = host::call_on_loop<bool>(
      host.loop(),
      [&] {
        if (!shell::declare_windows(host.windows()) || !shell::write_first_run_settings())
          return false;
        services.start(std::move(make));
        return true;
      },
      false);
  if (!set_up) {
    std::fprintf(stderr, "test host: set-up failed\n");
    return 1;
  }
  const CommandServices &page = services.page();
  speech::SpeechBridge &speech_bridge = services.speech_bridge();
  SseEvents &events = host.sse();

  // The engine worker started with the services. The pages' lookups wait at most 2 s, so
  // "ready" waits until the engine has answered once: a machine busy with builds may take
  // longer than that to build it.
  const auto engine_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!phonetic::phonetic_engine().request_suggestions("a")) {
    if (std::chrono::steady_clock::now() > engine_deadline) {
      std::fprintf(stderr, "test host: the input engine did not answer\n");
      return 1;
    }
  }

  httplib::Server server;
  const std::string csp(host::kContentSecurityPolicy);
  server.set_post_routing_handler([csp](const httplib::Request &, httplib::Response &res) {
    res.set_header("Content-Security-Policy", csp);
    res.set_header("Cache-Control", "no-store");
  });

  server.Get("/__test/transport.js", [&](const httplib::Request &, httplib::Response &res) {
    res.set_content(transport, "text/javascript");
  });

  server.Post("/__invoke", [&](const httplib::Request &req, httplib::Response &res) {
    const std::string label = req.has_param("window") ? req.get_param_value("window") : "main";
    auto call = host::decode_command(label, req.body);
    std::expected<host::AnswerValue, std::string> answer;
    if (!call) {
      answer = std::unexpected(call.error());
    } else {
      auto done = std::make_shared<std::promise<std::expected<host::AnswerValue, std::string>>>();
      auto future = done->get_future();
      auto once = std::make_shared<std::once_flag>();
      host::CommandReply reply = [done, once](std::expected<host::AnswerValue, std::string> a) {
        std::call_once(*once, [&] { done->set_value(std::move(a)); });
      };
      host.loop().post([&, c = std::move(*call), reply]() mutable {
        answer_command(std::move(c), reply, page);
      });
      if (future.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
        answer = future.get();
      else
        answer = std::unexpected(std::string("The test host got no answer within 60 s."));
    }
    res.set_content(host::encode_answer(answer), "application/json");
  });

  server.Get("/__events", [&](const httplib::Request &req, httplib::Response &res) {
    auto stream = events.open(req.has_param("window") ? req.get_param_value("window") : "main");
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream](size_t, httplib::DataSink &sink) {
          std::unique_lock lock(stream->mutex);
          if (stream->pending.empty()) {
            // A comment line now and then notices a page that went away.
            stream->ready.wait_for(lock, std::chrono::seconds(1));
            if (stream->pending.empty()) {
              lock.unlock();
              return !stream->closed && sink.write(":\n\n", 3);
            }
          }
          std::string out;
          while (!stream->pending.empty()) {
            out += stream->pending.front();
            stream->pending.pop_front();
          }
          lock.unlock();
          return sink.write(out.data(), out.size());
        },
        [stream](bool) {
          std::lock_guard lock(stream->mutex);
          stream->closed = true;
        });
  });

  server.Post("/__test/emit", [&](const httplib::Request &req, httplib::Response &res) {
    const Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("event") || !body["event"].is_string()) {
      res.status = 400;
      return;
    }
    const std::string event = body["event"];
    const std::string payload = body.value("payload", Json(nullptr)).dump();
    auto sent = body.contains("window")
                    ? events.emit_to(body["window"].get<std::string>(), event, payload)
                    : events.broadcast(event, payload);
    res.set_content(sent ? "null" : Json(sent.error()).dump(), "application/json");
  });

  server.Get("/__test/opened", [&](const httplib::Request &, httplib::Response &res) {
    res.set_content(Json(opener->opened()).dump(), "application/json");
  });

  server.Get("/__test/speech", [&](const httplib::Request &, httplib::Response &res) {
    Json launches = Json::array();
    for (const auto &launch : speech_launcher->spawned())
      launches.push_back(launch.request.args);
    const auto running = speech_bridge.session_id();
    res.set_content(
        Json{{"sessionId", running ? Json(*running) : Json(nullptr)}, {"launches", launches}}
            .dump(),
        "application/json");
  });

  server.Post("/__test/speech-exit", [&](const httplib::Request &, httplib::Response &res) {
    const auto launches = speech_launcher->spawned();
    if (!launches.empty())
      speech_launcher->exit(launches.back().pid, 3);
    res.set_content("null", "application/json");
  });

  server.Get(R"(/.*)", [&](const httplib::Request &req, httplib::Response &res) {
    auto asset = host::linux_host::find_asset(tovk_ui_files(), req.path);
    if (!asset) {
      res.status = 404;
      return;
    }
    if (req.path == "/" || req.path == "/index.html")
      res.set_content(test_index(asset->data), "text/html");
    else
      res.set_content(std::string(asset->data), std::string(asset->mime_type));
  });

  if (port == 0)
    port = server.bind_to_any_port("127.0.0.1");
  else if (!server.bind_to_port("127.0.0.1", port))
    port = -1;
  if (port <= 0) {
    std::fprintf(stderr, "test host: could not listen on 127.0.0.1\n");
    return 1;
  }
  g_server = &server;
  std::signal(SIGTERM, stop_on_signal);
  std::signal(SIGINT, stop_on_signal);
  std::printf("ready http://127.0.0.1:%d %s\n", port, data.string().c_str());
  std::fflush(stdout);
  server.listen_after_bind();
  events.close_all();
  services.stop();
  return 0;
}
