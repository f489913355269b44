#include "shell/start.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "host/host.h"
#include "shell/windows.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/runtime.h"
#include "support/store.h"
#include "voice/voice_session.h"

namespace tovk {

namespace {

constexpr std::string_view kTarget = "tovk_lib";

using Answer = std::expected<nlohmann::json, std::string>;

// The commands of the window set and voice sessions, until the command dispatcher takes
// them over; "ping" lets a page (and the display tests) check the bridge end to end.
// Loop thread.
void answer_builtin_command(shell::ShellServices &app, host::CommandCall call,
                            host::CommandReply reply) {
  const std::string &name = call.command;
  if (name == "ping") {
    reply(nlohmann::json("pong"));
  } else if (name == "open_main_dashboard") {
    reply(shell::open_main_dashboard(app));
  } else if (name == "toggle_tovk_bar") {
    reply(shell::toggle_tovk_bar(app));
  } else if (name == "open_voice_input") {
    auto voice = app.voice();
    reply(voice::open_voice_input_command(voice, call.args));
  } else if (name == "cancel_voice_input") {
    auto voice = app.voice();
    reply(voice::cancel_voice_input_command(voice, call.args));
  } else {
    reply(std::unexpected(fmt::format("Command {} not found", name)));
  }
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

  // Set once the host exists; commands arrive only after the loop runs.
  shell::ShellServices *shell_app = nullptr;
  host::HostOptions options;
  options.on_command = [&shell_app](host::CommandCall call, host::CommandReply reply) {
    answer_builtin_command(*shell_app, std::move(call), std::move(reply));
  };
  set_web_dirs(options);
  if (const char *console = std::getenv("TOVK_WEB_CONSOLE"); console && *console == '1')
    options.web_console_to_stdout = true;
  if (const char *report = std::getenv("TOVK_SMOKE_REPORT"); report && *report)
    options.smoke_report = std::filesystem::path(report);

  const bool silently = shell::launched_silently(argc, argv);
  auto made = host::create_host(argc, argv, std::move(options));
  if (!made) {
    std::fprintf(stderr, "%s\n", made.error().c_str());
    return 1;
  }
  std::unique_ptr<host::Host> host = std::move(*made);
  host::Host &h = *host;

  shell::BarSnap bar_snap;
  shell::ShellServices app{
      h.windows(), h.monitors(), h.events(), rt::real_clock(), voice::voice_sessions(), bar_snap};
  shell_app = &app;
  h.windows().set_event_handler(
      [&app](const host::WindowEvent &event) { return shell::handle_window_event(app, event); });

  // Seams of the rest of setup (settings defaults, engine worker, tray, shortcuts) go
  // around the window steps here, in start-up order.
  auto set_up = shell::declare_windows(h.windows());
  if (set_up)
    set_up = shell::set_up_windows(app, silently);
  if (!set_up) {
    std::fprintf(stderr, "Failed to setup app: %s\n", set_up.error().c_str());
    return 1;
  }
  TOVK_LOG_INFO(kTarget, "Tovra is running");
  const int code = h.loop().run();
  bar_snap.cancel();
  if (auto flushed = store::flush_all_stores(); !flushed)
    TOVK_LOG_ERROR(kTarget, "Could not save on exit: {}", flushed.error());
  rt::shutdown();
  return code;
}

} // namespace tovk
