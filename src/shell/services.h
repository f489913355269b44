#pragma once
// The program's wiring: every service the pages' commands, the shortcuts, the tray and
// system-wide typing act on, built in one place from the host and the desktop services
// the caller's factories make. The program passes the platform's factories; the browser
// test host passes its fakes, so both run the same wiring.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/autostart.h"
#include "host/clipboard.h"
#include "host/desktop.h"
#include "host/host.h"
#include "host/notifier.h"
#include "host/processes.h"
#include "host/screen_capture.h"
#include "host/shortcuts.h"
#include "host/speech_browser.h"
#include "host/synthetic_keyboard.h"
#include "host/system_typing.h"
#include "host/tray.h"
#include "host/url_opener.h"
#include "shell/page_commands.h"
#include "shell/tray.h"
#include "shell/windows.h"
#include "state/writing_press.h"

namespace tovk::speech {
class SpeechBridge;
}

namespace tovk::shell {

// Writes the first-run values of the settings that are absent to "settings.json". Error:
// the store cannot be opened; a failed save is only logged (the defaults are written again
// next time). Start-up, before the windows show.
std::expected<void, std::string> write_first_run_settings();

// Makes one desktop service; an error is logged and the service left out.
template <typename T>
using MakeService = std::function<std::expected<std::unique_ptr<T>, std::string>()>;

// Where the desktop services come from. An unset factory leaves its service out: its
// commands answer as they do without it (no tray, no typing hook, ...).
struct ServiceFactories {
  MakeService<host::Clipboard> clipboard;
  MakeService<host::LaunchAtLogin> launch_at_login;
  MakeService<host::UrlOpener> url_opener;
  MakeService<host::Notifier> notifier;
  MakeService<host::Desktop> desktop;
  MakeService<host::ScreenCapture> screen_capture;
  MakeService<host::CaretLocator> caret;
  MakeService<host::GlobalShortcuts> shortcuts;
  host::SyntheticKeyboardFactory keyboard;
  // The voice shortcut's hook when it is a bare function key.
  host::SingleKeyHookFactory key_hook;
  // System-wide typing's hook and injector; both unset: typing is never set up.
  host::TypingHookFactory typing_hook;
  host::KeystrokeInjectorFactory typing_injector;
  // Takes where to send a word to the user about the way typing goes (none: nothing to say).
  std::function<void(std::function<void(std::string_view)>)> typing_notice;
  // The speech browser: how it is started, where to look for one, where its profile goes.
  MakeService<host::ProcessLauncher> process_launcher;
  std::function<std::vector<host::BrowserCandidate>()> speech_browsers;
  std::function<std::expected<std::filesystem::path, std::string>()> local_data_dir;
  // The tray icon with these handlers; loop thread.
  std::function<std::expected<std::unique_ptr<host::Tray>, std::string>(host::TrayHandlers)> tray;
};

// The services of one run. Built in two steps so that the windows can be set up between
// them: the constructor makes only the window lifecycle, start() the rest. Lives on the
// loop thread and outlives the loop's run; the host outlives it.
class AppServices {
public:
  // The window lifecycle over `host` and its window-event listener; nothing else yet.
  explicit AppServices(host::Host &host);
  // stop() if the caller did not.
  ~AppServices();
  AppServices(const AppServices &) = delete;
  AppServices &operator=(const AppServices &) = delete;

  // Builds every other service from `factories`, starts the input engine and system-wide
  // typing, the shortcuts (start-up's set, told through the notifier when refused) and
  // the tray. From then on the end of the loop (lifetime()) first waits, bounded, for a
  // capture in flight to give the user's clipboard back, and hands what this program holds
  // on the clipboard to the desktop's clipboard manager. Once, on the loop thread before the
  // loop runs.
  void start(ServiceFactories factories);

  // After the loop has ended: requests to the AI service are cancelled, no shortcut, key
  // hook or window event starts work, typing ends, the stores are saved, the async runtime
  // has waited for its tasks, then what they used goes (the shortcuts), and the speech
  // browser and its bridge are stopped. Does nothing unless start() ran; once.
  void stop();

  ShellServices &shell() { return shell_; }
  // What every page command acts on; complete once start() has returned.
  const CommandServices &page() const { return *page_; }
  // How the loop was ended from the tray.
  const Lifetime &lifetime() const { return lifetime_; }
  Lifetime &lifetime() { return lifetime_; }
  speech::SpeechBridge &speech_bridge();

  // How long the end waits for a capture in flight to give the clipboard back, and for the
  // desktop's clipboard manager to take the clipboard.
  static constexpr std::chrono::milliseconds CAPTURE_END_BOUND{1000};
  static constexpr std::chrono::milliseconds CLIPBOARD_HANDOVER_BOUND{1000};

private:
  struct Parts;
  void watch_for_missing_tray();
  void finish_before_quit(std::function<void()> let_go);

  host::Host &host_;
  BarSnap bar_snap_;
  // The writing shortcut's press and its result, which the AI flows and the pages' reader
  // commands share through page().ai.press.
  WritingPress press_;
  ShellServices shell_;
  Lifetime lifetime_;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<CommandServices> page_;
  bool running_ = false; // between start() and stop()
};

} // namespace tovk::shell
