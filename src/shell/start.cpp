#include "shell/start.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/os.h"
#include "host/event_loop.h"
#include "host/host.h"
#include "host/platform.h"
#include "host/secret_store.h"
#include "host/system_typing.h"
#include "shell/instance.h"
#include "shell/services.h"
#include "shell/tray.h"
#include "shell/windows.h"
#include "state/events.h"
#include "state/settings.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/runtime.h"

namespace tovk {

namespace {

constexpr std::string_view kTarget = "tovk_lib";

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

// The program's own icon.
constexpr const char *kTrayIcon = "";

host::LaunchRequest this_launch(int argc, char **argv) {
  host::LaunchRequest self;
  for (int i = 0; i < argc; ++i)
    self.args.emplace_back(argv[i] ? argv[i] : "");
  std::error_code error;
  self.cwd = os::path_to_utf8(std::filesystem::current_path(error));
  return self;
}

// Claims the single instance. False: another instance took this launch over and this
// process should end with code 0. Any other failure only means running unguarded.
bool claim_instance(const host::LaunchRequest &self, const shell::SecondLaunchRelay &relay,
                    std::unique_ptr<host::InstanceGuard> &guard) {
  const char *display = std::getenv("DISPLAY");
  auto single = host::make_platform_single_instance(
      shell::instance_id(display ? std::optional<std::string_view>(display) : std::nullopt));
  auto claimed = single->claim(self, relay.handler());
  if (!claimed) {
    TOVK_LOG_WARN(kTarget, "Could not check for a running instance; starting anyway: {}",
                  claimed.error());
    return true;
  }
  if (!*claimed)
    return false;
  guard = std::move(*claimed);
  return true;
}

// Starts this program again with the arguments it was started with (the first is the
// program's own name); never through a shell. The caller has released the instance lock.
bool restart_program(const std::vector<std::string> &args) {
  // The running image, even if its file was replaced since; named by its real path so
  // the new process carries the same program name.
  std::filesystem::path program = "/proc/self/exe";
  std::error_code error;
  if (auto real = std::filesystem::read_symlink(program, error);
      !error && std::filesystem::exists(real, error))
    program = real;
  host::SpawnRequest request{program, {}};
  if (args.size() > 1)
    request.args.assign(args.begin() + 1, args.end());
  auto started = host::make_platform_process_launcher()->spawn(request);
  if (!started) {
    TOVK_LOG_ERROR(kTarget, "Could not restart: {}", started.error());
    return false;
  }
  return true;
}

// The desktop services of this platform.
shell::ServiceFactories platform_services(host::EventLoop &loop) {
  shell::ServiceFactories make;
  make.clipboard = [&loop] { return host::make_platform_clipboard(loop); };
  make.launch_at_login = [] { return host::make_platform_launch_at_login(); };
  make.url_opener = [] { return host::make_platform_url_opener(); };
  make.notifier = [] { return host::make_platform_notifier("Tovra"); };
  make.desktop = [&loop] { return host::make_platform_desktop(&loop); };
  make.screen_capture = [] { return host::make_platform_screen_capture(); };
  make.caret = [] { return host::make_desktop_typing_caret_locator(); };
  make.shortcuts = [] { return host::make_platform_shortcuts(); };
  make.keyboard = host::make_platform_keyboard_factory();
  make.key_hook = host::make_platform_single_key_hook;
  auto typing = host::make_desktop_system_typing(&loop);
  make.typing_hook = std::move(typing.hook);
  make.typing_injector = std::move(typing.injector);
  make.typing_notice = std::move(typing.notice);
  make.process_launcher = [] { return host::make_platform_process_launcher(); };
  make.speech_browsers = host::platform_speech_browser_candidates;
  make.local_data_dir = paths::app_local_data_dir;
  make.tray = [](host::TrayHandlers handlers) {
    return host::make_platform_tray(std::string(shell::TRAY_ID), kTrayIcon, std::move(handlers));
  };
  return make;
}

} // namespace

int start_application(int argc, char **argv) {
  log::init_from_env();

  // Kept before the toolkit takes its own options out of argv: a restart passes them all.
  const host::LaunchRequest self = this_launch(argc, argv);
  shell::SecondLaunchRelay relay;
  std::unique_ptr<host::InstanceGuard> guard;
  if (!claim_instance(self, relay, guard)) {
    TOVK_LOG_INFO(kTarget, "Tovra is already running; it was asked to come forward");
    return 0;
  }
  // The pages get the key as known at once; a lookup or move that waits on the secret
  // service runs on the blocking pool and tells them when it ends.
  install_secret_store(host::make_platform_secret_store(), rt::spawn_blocking);

  // Set once the host exists; commands arrive only after the loop runs.
  const CommandServices *page_services = nullptr;
  host::HostOptions options;
  options.on_command = [&page_services](host::CommandCall call, host::CommandReply reply) {
    answer_command(std::move(call), std::move(reply), *page_services);
  };
  set_web_dirs(options);
  if (const char *console = std::getenv("TOVK_WEB_CONSOLE"); console && *console == '1')
    options.web_console_to_stdout = true;
  if (const char *report = std::getenv("TOVK_SMOKE_REPORT"); report && *report)
    options.smoke_report = std::filesystem::path(report);
  if (const char *report = std::getenv("TOVK_ANSWER_REPORT"); report && *report)
    options.answer_report = std::filesystem::path(report);

  const bool silently = shell::launched_silently(argc, argv);
  auto made = host::create_host(argc, argv, std::move(options));
  if (!made) {
    std::fprintf(stderr, "%s\n", made.error().c_str());
    return 1;
  }
  std::unique_ptr<host::Host> host = std::move(*made);
  host::Host &h = *host;

  shell::AppServices services(h);
  shell::ShellServices &app = services.shell();
  // From the moment the end is decided, a new launch waits for this process to end
  // instead of being handed to it.
  services.lifetime().set_on_end([&guard] {
    if (guard)
      guard->closing();
  });
  // A logout, `kill` or Control+C ends the program as the tray's Quit does.
  const auto stop_requests =
      host::watch_stop_requests([&services] { services.lifetime().end(shell::LoopEnd::quit); });
  // The windows, the bar and "main" come first: the user waits for the window, not for the
  // services, the tray or the typing engine behind it. Nothing reaches a page or a command
  // before the loop runs.
  auto set_up = shell::declare_windows(h.windows());
  if (set_up)
    set_up = shell::write_first_run_settings();
  if (set_up)
    set_up = shell::set_up_windows(app, silently);
  if (!set_up) {
    std::fprintf(stderr, "Failed to setup app: %s\n", set_up.error().c_str());
    return 1;
  }
  services.start(platform_services(h.loop()));
  page_services = &services.page();
  on_api_key_settled([&app](const AppSettings &settings) {
    if (auto emitted = emit_settings_changed(app.events, settings); !emitted)
      TOVK_LOG_DEBUG(kTarget, "Could not emit settings-changed: {}", emitted.error());
  });
  relay.attach(h.loop(), [&app](host::LaunchRequest request) {
    shell::handle_second_instance(app, request);
  });
  // Later launches stop reaching the loop before it and the windows go, on every return.
  struct DetachRelay {
    shell::SecondLaunchRelay &relay;
    ~DetachRelay() { relay.detach(); }
  } detach_relay{relay};
  TOVK_LOG_INFO(kTarget, "Tovra is running");
  int code = h.loop().run();
  if (guard)
    guard->closing(); // however the loop ended
  on_api_key_settled(nullptr);
  relay.detach();
  services.stop();
  // The new process must find the lock free, or it would hand itself over to this one.
  guard.reset();
  if (services.lifetime().ending() == shell::LoopEnd::restart && !restart_program(self.args))
    code = 1;
  TOVK_LOG_INFO(kTarget, "Tovra has stopped");
  return code;
}

} // namespace tovk
