#pragma once
// The operating-system services of the platform the program is built for, each made by
// its own factory (defined in src/host/linux/ on Linux). Only start-up calls these; the
// rest of the program receives the interfaces.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/autostart.h"
#include "host/clipboard.h"
#include "host/desktop.h"
#include "host/event_loop.h"
#include "host/notifier.h"
#include "host/processes.h"
#include "host/screen_capture.h"
#include "host/shortcuts.h"
#include "host/single_instance.h"
#include "host/single_key_hook.h"
#include "host/speech_browser.h"
#include "host/synthetic_keyboard.h"
#include "host/tray.h"
#include "host/url_opener.h"

namespace tovk::host {

// The window system's services; the error is the platform's text when no display (or no
// synthetic-input extension, for the keyboards) is available. Any thread. The desktop asks
// the accessibility bus about text carets on `loop` (none: it never sees a caret).
std::expected<std::unique_ptr<Desktop>, std::string>
make_platform_desktop(EventLoop *loop = nullptr);
std::expected<std::unique_ptr<GlobalShortcuts>, std::string> make_platform_shortcuts();
// A hook on one key (a W3C code) for the whole desktop; see SingleKeyHook.
std::expected<std::unique_ptr<SingleKeyHook>, std::string>
make_platform_single_key_hook(const std::string &key);
std::expected<std::unique_ptr<ScreenCapture>, std::string> make_platform_screen_capture();
SyntheticKeyboardFactory make_platform_keyboard_factory();

// The clipboard works through the toolkit on `loop`, which must outlive it. A read waits
// at most `read_bound` for the owner of the clipboard to answer.
std::unique_ptr<Clipboard>
make_platform_clipboard(EventLoop &loop,
                        std::chrono::milliseconds read_bound = std::chrono::milliseconds(2000));

// The tray icon "id" with `icon` (a theme icon name, an image file path, or empty for the
// program's own icon) and `handlers`; no tooltip, no title, no menu until set_menu. Loop
// thread only.
std::expected<std::unique_ptr<Tray>, std::string>
make_platform_tray(const std::string &id, const std::string &icon, TrayHandlers handlers);

// `app_name` is what the notification server shows as the sender.
std::unique_ptr<Notifier> make_platform_notifier(const std::string &app_name);
std::unique_ptr<LaunchAtLogin> make_platform_launch_at_login();
// `app_id` names the lock and the socket.
std::unique_ptr<SingleInstance> make_platform_single_instance(const std::string &app_id);
std::unique_ptr<ProcessLauncher> make_platform_process_launcher();
// Where to look for a Chrome or Edge for speech recognition, in order of preference.
std::vector<BrowserCandidate> platform_speech_browser_candidates();
// Opens addresses through the desktop's default handler.
std::unique_ptr<UrlOpener> make_platform_url_opener();

// Watching for the system's requests to end the program; dropping it stops watching.
class StopRequests {
public:
  virtual ~StopRequests() = default;
};
// Calls `on_stop` on the loop thread whenever the system asks the program to end (on
// Linux SIGTERM, SIGINT or SIGHUP: a logout, `kill`, Control+C or a closed terminal),
// never inside a signal handler. Loop thread, once the loop exists.
std::unique_ptr<StopRequests> watch_stop_requests(std::function<void()> on_stop);

} // namespace tovk::host
