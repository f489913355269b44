#include "shell/start.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "host/host.h"
#include "support/log.h"
#include "support/paths.h"

namespace tovk {

namespace {

constexpr std::string_view kTarget = "tovk_lib";

// The main window; the rest of the window set joins it with the features that use them.
host::WindowDef main_window_def() {
  host::WindowDef def;
  def.label = "main";
  def.route = "/";
  def.title = "Tovra";
  def.size = {1200, 800};
  def.min_size = host::Size{900, 620};
  def.centred = true;
  def.resizable = true;
  return def;
}

// Until the command dispatcher is attached, the program knows only "ping", which lets a
// page (and the display test) check the bridge end to end.
void answer_builtin_command(host::CommandCall call, host::CommandReply reply) {
  if (call.command == "ping") {
    reply(nlohmann::json("pong"));
    return;
  }
  reply(std::unexpected(fmt::format("Command {} not found", call.command)));
}

// The web views' site data (local storage) and cache live with the program's own data.
void set_web_dirs(host::HostOptions &options) {
  auto data = paths::app_data_dir();
  auto local = paths::app_local_data_dir();
  if (data)
    options.web_data_dir = *data / "webview";
  if (local)
    options.web_cache_dir = *local / "webview-cache";
  if (!data || !local)
    TOVK_LOG_WARN(kTarget, "Could not find the data folder; pages keep nothing between runs: {}",
                  data ? local.error() : data.error());
}

} // namespace

int start_application(int argc, char **argv) {
  log::init_from_env();

  host::HostOptions options;
  options.on_command = answer_builtin_command;
  set_web_dirs(options);
  if (const char *console = std::getenv("TOVK_WEB_CONSOLE"); console && *console == '1')
    options.web_console_to_stdout = true;
  if (const char *report = std::getenv("TOVK_SMOKE_REPORT"); report && *report)
    options.smoke_report = std::filesystem::path(report);

  auto made = host::create_host(argc, argv, std::move(options));
  if (!made) {
    std::fprintf(stderr, "%s\n", made.error().c_str());
    return 1;
  }
  std::unique_ptr<host::Host> host = std::move(*made);
  host::Host &h = *host;

  // Without a tray yet, closing the main window is the way to quit.
  h.windows().set_event_handler([&h](const host::WindowEvent &event) -> host::WindowEventAnswer {
    if (event.kind == host::WindowEventKind::close_requested && event.label == "main") {
      h.loop().quit(0);
      return {.prevent = true};
    }
    return {};
  });

  const bool silently = [&] {
    for (int i = 0; i < argc; ++i)
      if (std::string_view(argv[i]) == "--silently")
        return true;
    return false;
  }();

  if (auto declared = h.windows().declare(main_window_def()); !declared) {
    std::fprintf(stderr, "Failed to setup app: %s\n", declared.error().c_str());
    return 1;
  }
  if (!silently) {
    if (auto shown = h.windows().show("main"); !shown)
      TOVK_LOG_ERROR(kTarget, "Could not show the main window: {}", shown.error());
  }
  TOVK_LOG_INFO(kTarget, "Tovra is running");
  return h.loop().run();
}

} // namespace tovk
