#pragma once
// The desktop the program runs on. One factory per platform builds it; callers never
// branch on the platform.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/event_emitter.h"
#include "host/event_loop.h"
#include "host/ipc.h"
#include "host/monitors.h"
#include "host/window_host.h"

namespace tovk::host {

struct HostOptions {
  // Receives every command of the program's own pages.
  CommandHandler on_command;
  // Where the web views keep local storage and caches.
  std::filesystem::path web_data_dir;
  std::filesystem::path web_cache_dir;
  // Copies the pages' console messages to standard output (debugging).
  bool web_console_to_stdout = false;
  // Test only: once "main" has loaded, check the page through the bridge and write one
  // line here (see the display tests).
  std::optional<std::filesystem::path> smoke_report;
  // Benchmarks only: once "main" has loaded, its page asks for the token count through the bridge
  // and the answer written here.
  std::optional<std::filesystem::path> answer_report;
};

class Host {
public:
  virtual ~Host() = default;
  virtual EventLoop &loop() = 0;
  virtual WindowHost &windows() = 0;
  virtual EventEmitter &events() = 0;
  virtual Monitors &monitors() = 0;
};

// The text shown when there is no desktop to open windows on.
inline constexpr std::string_view kNoDisplayError =
    "Tovra needs a graphical desktop: no display is available.";

// Starts the platform's toolkit and builds the host. Error kNoDisplayError when no
// display can be opened. Main thread, once per process.
std::expected<std::unique_ptr<Host>, std::string> create_host(int &argc, char **&argv,
                                                              HostOptions options);

} // namespace tovk::host
