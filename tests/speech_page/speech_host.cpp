// The real speech bridge serving the real speech page, for the page's browser tests.
// Writes "ready PORT", then "event PAYLOAD" for every "web-speech-update" and "ok" for
// every command read from standard input:
//   session TOKEN ID   a browser session with this token and number
//   stop               no session (its page is told to close)
//   run 0|1            the run flag
//   clear              a one-shot clear
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "speech_bridge/bridge.h"

namespace {

std::mutex out_mutex;

void say(const std::string &line) {
  std::lock_guard lock(out_mutex);
  std::cout << line << std::endl;
}

class PrintingEmitter final : public tovk::host::EventEmitter {
protected:
  std::expected<void, std::string> do_broadcast(std::string_view,
                                                std::string_view payload) override {
    say("event " + std::string(payload));
    return {};
  }
  std::expected<void, std::string> do_emit_to(std::string_view, std::string_view,
                                              std::string_view) override {
    return {};
  }
};

} // namespace

int main() {
  PrintingEmitter events;
  tovk::speech::SpeechBridge bridge(tovk::speech::embedded_speech_page());
  auto port = bridge.ensure_started(events);
  if (!port) {
    std::cerr << port.error() << "\n";
    return 1;
  }
  say("ready " + std::to_string(*port));
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "session") {
      std::string token;
      std::uint64_t id = 0;
      in >> token >> id;
      bridge.put_session({nullptr, token, id});
    } else if (command == "stop") {
      bridge.take_session();
    } else if (command == "run") {
      int run = 1;
      in >> run;
      bridge.set_running(run != 0);
    } else if (command == "clear") {
      bridge.request_clear();
    }
    say("ok");
  }
  bridge.shutdown();
  return 0;
}
