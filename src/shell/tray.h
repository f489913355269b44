#pragma once
// The tray icon "main-tray" and its five-item menu (English, or Bangla for "bn"), what
// each menu choice and an activation of the icon does, and what the first instance does
// when the program is started again.
#include <array>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/event_loop.h"
#include "host/single_instance.h"
#include "host/tray.h"
#include "shell/windows.h"

namespace tovk::shell {

inline constexpr std::string_view TRAY_ID = "main-tray";
inline constexpr std::string_view NAVIGATE_EVENT = "navigate";

// Why the event loop ended.
enum class LoopEnd { quit, restart };

// Ends the program (the tray's Quit and Restart, the system's stop requests): runs the
// `on_end` hook, lets the `before_quit` hook finish what must happen while the loop still
// runs, then asks the loop to end with code 0; remembers why, so start-up can start the
// program again after a restart. The first end starts this; a later one only changes why.
// Loop thread.
class Lifetime {
public:
  explicit Lifetime(host::EventLoop &loop) : loop_(loop) {}
  void end(LoopEnd why) {
    ending_ = why;
    if (std::exchange(ended_, true))
      return;
    if (on_end_)
      on_end_();
    if (!before_quit_) {
      loop_.quit(0);
      return;
    }
    before_quit_([&loop = loop_] { loop.quit(0); });
  }
  LoopEnd ending() const { return ending_; }
  // What must happen the moment the end is decided, before the loop lets go.
  void set_on_end(std::function<void()> on_end) { on_end_ = std::move(on_end); }
  // Work that needs the running loop before it ends: given `let_go`, which it calls once
  // (any thread) when done, and which ends the loop. Unset: the loop ends at once.
  void set_before_quit(std::function<void(std::function<void()> let_go)> before_quit) {
    before_quit_ = std::move(before_quit);
  }

private:
  host::EventLoop &loop_;
  LoopEnd ending_ = LoopEnd::quit;
  bool ended_ = false;
  std::function<void()> on_end_;
  std::function<void(std::function<void()>)> before_quit_;
};

// The menu in `ui_language`: Bangla labels exactly for "bn", English for anything else.
// Ids: "show", "toggle_bar", "settings", "restart", "quit", in this order. Pure.
std::vector<host::TrayMenuItem> build_tray_menu(std::string_view ui_language);

// Puts the menu for `ui_language` on `tray`; the tray's error unchanged.
std::expected<void, std::string> set_tray_language(host::Tray &tray, std::string_view ui_language);

// The stored interface language: "ui_language" when it is a JSON string, else "en" (also
// when the settings store cannot be opened).
std::string stored_ui_language(const ShellServices &app);

// Runs the action of the chosen item; an unknown id does nothing and every failure is
// ignored. Loop thread.
void handle_tray_menu_event(ShellServices &app, Lifetime &lifetime, std::string_view item_id);

// The icon was activated: brings "main" up as a left click does. Loop thread.
void handle_tray_icon_event(ShellServices &app);

// A later launch reached this instance: "main" is shown, unminimised and focused; its
// arguments and folder are not used. Loop thread.
void handle_second_instance(ShellServices &app, const host::LaunchRequest &request);

} // namespace tovk::shell
