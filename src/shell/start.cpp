#include "shell/start.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ai/chat.h"
#include "ai/result_window.h"
#include "ai/selection.h"
#include "base/os.h"
#include "global_phonetic/setup.h"
#include "global_phonetic/typing.h"
#include "host/event_loop.h"
#include "host/host.h"
#include "host/platform.h"
#include "host/secret_store.h"
#include "host/typing_hook.h"
#include "hotkey/hotkeys.h"
#include "phonetic/engine_worker.h"
#include "shell/framework_commands.h"
#include "shell/instance.h"
#include "shell/page_commands.h"
#include "shell/shortcut_setup.h"
#include "shell/tray.h"
#include "shell/windows.h"
#include "speech_bridge/bridge.h"
#include "speech_bridge/launcher.h"
#include "state/settings.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/runtime.h"
#include "support/store.h"
#include "voice/dictation.h"
#include "voice/voice_session.h"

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

// The tray is where a hidden program comes back from, but a desktop without a
// notification area must not stop the program.
std::unique_ptr<host::Tray> build_tray(shell::ShellServices &app, shell::Lifetime &lifetime) {
  host::TrayHandlers handlers;
  handlers.on_menu = [&app, &lifetime](const std::string &id) {
    shell::handle_tray_menu_event(app, lifetime, id);
  };
  // Linux trays report an activation, not the left button's release: it stands for it.
  handlers.on_activate = [&app] { shell::handle_tray_icon_event(app); };
  auto tray = host::make_platform_tray(std::string(shell::TRAY_ID), kTrayIcon, std::move(handlers));
  if (!tray) {
    TOVK_LOG_WARN(kTarget, "Could not create the tray icon: {}", tray.error());
    return nullptr;
  }
  if (auto menu = shell::set_tray_language(**tray, shell::stored_ui_language(app)); !menu)
    TOVK_LOG_WARN(kTarget, "Could not set the tray menu: {}", menu.error());
  return std::move(*tray);
}

// Without a notification area the icon cannot be clicked: once "main" is closed the only
// way back is a new launch, which the running instance answers. Say so, once.
void watch_for_missing_tray(shell::ShellServices &app, const host::Tray *tray,
                            host::Notifier *notifier) {
  if (tray && tray->has_host())
    return;
  TOVK_LOG_WARN(kTarget, "No notification area shows the tray icon; start Tovra again to bring "
                         "its window back");
  app.on_main_closed = [&app, notifier, told = false]() mutable {
    if (told || !notifier)
      return;
    told = true;
    const shell::Notice notice = shell::no_tray_notice(shell::stored_ui_language(app));
    notifier->notify(notice.title, notice.body);
  };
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

// First-run values of the settings that are absent. Saved on every start; a failed save
// only costs the defaults being written again next time.
std::expected<void, std::string> write_settings_defaults() {
  auto settings = store::open_store("settings.json");
  if (!settings)
    return std::unexpected(settings.error());
  write_first_run_defaults(**settings);
  if (auto saved = (*settings)->save(); !saved)
    TOVK_LOG_WARN(kTarget, "Could not save the first-run settings: {}", saved.error());
  return {};
}

// What start-up does for system-wide phonetic typing. Phonetic typing fills these in; a
// failed engine start is logged and start-up goes on.
struct TypingSetup {
  // Starts the input engine's worker thread.
  std::function<std::expected<void, std::string>()> ensure_phonetic_engine;
  // Hands system-wide typing what it keeps from start-up (the windows, the events).
  std::function<void()> init_global_phonetic;
};

TypingSetup typing_setup(shell::ShellServices &app, host::EventLoop &loop) {
  TypingSetup setup;
  setup.ensure_phonetic_engine = [] { return phonetic::phonetic_engine().ensure(); };
  setup.init_global_phonetic = [&app, &loop] {
    global_phonetic::init_phonetic_typing(app.events, host::make_platform_key_hook_factory(),
                                          host::make_platform_injector_factory(&loop));
  };
  return setup;
}

void start_typing(const TypingSetup &typing) {
  if (typing.ensure_phonetic_engine)
    if (auto started = typing.ensure_phonetic_engine(); !started)
      TOVK_LOG_ERROR(kTarget, "Could not initialize Quorvane Nuvak: {}", started.error());
  if (typing.init_global_phonetic)
    typing.init_global_phonetic();
}

// The shortcuts and the features they start. Features not built yet stay unset: their
// shortcut only logs. `ai` outlives the shortcuts.
std::unique_ptr<hotkey::Hotkeys> make_hotkeys(shell::ShellServices &app, const ai::AiServices &ai,
                                              host::GlobalShortcuts *shortcuts,
                                              host::Desktop *desktop) {
  hotkey::HotkeyServices services;
  services.shortcuts = shortcuts;
  services.windows = &app.windows;
  if (desktop)
    services.foreground_window = [desktop] { return desktop->foreground_window(); };
  services.key_hook = host::make_platform_key_hook;
  hotkey::ShortcutFeatures features;
  features.writing_task = [&ai](const std::string &, std::optional<host::NativeWindow> front) {
    ai::run_selection_hotkey_task(ai, front);
  };
  features.open_voice = [&app, desktop](host::NativeWindow front) -> std::expected<void, std::string> {
    auto voice = app.voice();
    const std::optional<long> pid = desktop ? desktop->window_process(front) : std::nullopt;
    auto opened = voice::open_voice_session(voice, voice::ForegroundApp{front, pid});
    if (!opened)
      return std::unexpected(opened.error());
    return {};
  };
  features.open_selection_overlay = [&app] { return shell::open_selection_overlay(app); };
  // The shortcut keeps its own on/off state: the bar's switch turns typing on and off
  // without it.
  features.start_phonetic_typing = [] { return global_phonetic::start_phonetic_typing(); };
  features.stop_phonetic_typing = [] { global_phonetic::stop_phonetic_typing(); };
  return std::make_unique<hotkey::Hotkeys>(std::move(services), std::move(features));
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
  install_secret_store(host::make_platform_secret_store());

  // Set once the host exists; commands arrive only after the loop runs.
  const PageServices *page_services = nullptr;
  host::HostOptions options;
  options.on_command = [&page_services](host::CommandCall call, host::CommandReply reply) {
    answer_page_command(*page_services, std::move(call), std::move(reply));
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

  shell::BarSnap bar_snap;
  shell::ShellServices app{.windows = h.windows(),
                           .monitors = h.monitors(),
                           .events = h.events(),
                           .clock = rt::real_clock(),
                           .sessions = voice::voice_sessions(),
                           .bar_snap = bar_snap};
  h.windows().set_event_handler(
      [&app](const host::WindowEvent &event) { return shell::handle_window_event(app, event); });
  // The windows, the bar and "main" come first: the user waits for the window, not for the
  // services, the tray or the typing engine behind it. Nothing reaches a page or a command
  // before the loop runs.
  auto set_up = shell::declare_windows(h.windows());
  if (set_up)
    set_up = write_settings_defaults();
  if (set_up)
    set_up = shell::set_up_windows(app, silently);
  if (!set_up) {
    std::fprintf(stderr, "Failed to setup app: %s\n", set_up.error().c_str());
    return 1;
  }
  // Spawned commands may still use these until rt::shutdown() below has waited for them.
  std::unique_ptr<host::Clipboard> clipboard = host::make_platform_clipboard(h.loop());
  std::unique_ptr<host::LaunchAtLogin> launch_at_login = host::make_platform_launch_at_login();
  std::unique_ptr<host::UrlOpener> url_opener = host::make_platform_url_opener();
  std::unique_ptr<host::Notifier> notifier = host::make_platform_notifier("Tovra");
  PageServices services{CommandServices{app, {}, {}},
                        shell::FrameworkServices{app, launch_at_login.get(), url_opener.get(),
                                                 clipboard.get(), notifier.get()}};
  CommandServices &command_services = services.commands;
  // Built with the rest of setup below; a save relabels it once it exists.
  std::unique_ptr<host::Tray> tray;
  // A save runs on the async runtime; the tray lives on the loop thread.
  command_services.settings.relabel_tray =
      [&tray, &h](std::string_view ui_language) -> std::expected<void, std::string> {
    using Done = std::expected<void, std::string>;
    return host::call_on_loop<Done>(
        h.loop(),
        [&tray, language = std::string(ui_language)]() -> Done {
          if (!tray)
            return {};
          return shell::set_tray_language(*tray, language);
        },
        Done{});
  };
  command_services.ai.events = &h.events();
  command_services.ai.clipboard = clipboard.get();
  command_services.ai.keyboard = host::make_platform_keyboard_factory();
  command_services.ai.windows = &h.windows();
  command_services.ai.monitors = &h.monitors();
  command_services.ai.notifier = notifier.get();
  std::unique_ptr<host::Desktop> desktop;
  if (auto made_desktop = host::make_platform_desktop(&h.loop()))
    desktop = std::move(*made_desktop);
  else
    TOVK_LOG_WARN(kTarget, "Other programs' windows cannot be reached: {}", made_desktop.error());
  std::unique_ptr<host::ScreenCapture> screen_capture;
  if (auto made_capture = host::make_platform_screen_capture())
    screen_capture = std::move(*made_capture);
  else
    TOVK_LOG_WARN(kTarget, "Screen capture is not available: {}", made_capture.error());
  command_services.ai.desktop = desktop.get();
  command_services.ai.screens = screen_capture.get();
  app.screens = screen_capture.get();
  command_services.voice_delivery.clipboard = clipboard.get();
  command_services.voice_delivery.paste =
      [&ai = command_services.ai](host::NativeWindow target) -> std::expected<void, std::string> {
    return ai::paste_into_window(ai, target);
  };
  if (desktop)
    command_services.voice_delivery.window_process = [d = desktop.get()](host::NativeWindow w) {
      return d->window_process(w);
    };
  voice::DictationSessions dictation;
  command_services.dictation = &dictation;
  // The speech bridge starts listening on loopback with the first speech browser.
  speech::SpeechBridge speech_bridge(speech::embedded_speech_page());
  std::unique_ptr<host::ProcessLauncher> speech_launcher = host::make_platform_process_launcher();
  speech::SpeechServices speech_services{.bridge = speech_bridge,
                                         .events = h.events(),
                                         .launcher = *speech_launcher,
                                         .candidates = host::platform_speech_browser_candidates,
                                         .local_data_dir = paths::app_local_data_dir};
  command_services.speech = &speech_services;
  // A hidden or closed window stops the speech browser its page started.
  app.on_window_hidden = [&speech_services](std::string_view label) {
    speech::stop_web_speech_of_window(speech_services, label);
  };
  (void)ai::service_base_url(); // an address from the environment is logged once, here
  std::unique_ptr<host::CaretLocator> caret = host::make_platform_caret_locator();
  command_services.caret = caret.get();
  page_services = &services;
  relay.attach(h.loop(), [&app](host::LaunchRequest request) {
    shell::handle_second_instance(app, request);
  });
  // Later launches stop reaching the loop before it and the windows go, on every return.
  struct DetachRelay {
    shell::SecondLaunchRelay &relay;
    ~DetachRelay() { relay.detach(); }
  } detach_relay{relay};
  shell::Lifetime lifetime(h.loop());

  std::unique_ptr<host::GlobalShortcuts> shortcuts;
  if (auto made_shortcuts = host::make_platform_shortcuts(); made_shortcuts)
    shortcuts = std::move(*made_shortcuts);
  else
    TOVK_LOG_WARN(kTarget, "Global shortcuts are not available: {}", made_shortcuts.error());
  std::unique_ptr<hotkey::Hotkeys> hotkeys =
      make_hotkeys(app, command_services.ai, shortcuts.get(), desktop.get());
  app.hotkeys = hotkeys.get();
  command_services.settings.register_shortcuts =
      [&hotkeys](const ShortcutTexts &texts) -> std::expected<void, std::string> {
    return hotkeys->register_shortcuts(hotkey::ShortcutSet{texts[0], texts[1], texts[2], texts[3]});
  };

  start_typing(typing_setup(app, h.loop()));
  hotkeys->init_voice_key_hook();
  tray = build_tray(app, lifetime);
  watch_for_missing_tray(app, tray.get(), notifier.get());
  shell::register_initial_shortcuts(*hotkeys, notifier.get(), app.settings_store);
  TOVK_LOG_INFO(kTarget, "Tovra is running");
  int code = h.loop().run();
  app.on_window_hidden = nullptr;
  relay.detach();
  bar_snap.cancel();
  // No shortcut or key hook starts work once the loop has ended.
  app.hotkeys = nullptr;
  hotkeys.reset();
  // Before the window host whose events the relay sends goes.
  global_phonetic::shutdown_phonetic_typing();
  if (auto flushed = store::flush_all_stores(); !flushed)
    TOVK_LOG_ERROR(kTarget, "Could not save on exit: {}", flushed.error());
  rt::shutdown();
  // No command can start a browser now: end the running one, then its bridge.
  speech::stop_speech_browser(speech_services);
  speech_bridge.shutdown();
  // The new process must find the lock free, or it would hand itself over to this one.
  guard.reset();
  if (lifetime.ending() == shell::LoopEnd::restart && !restart_program(self.args))
    code = 1;
  return code;
}

} // namespace tovk
