#pragma once
// The program's window set and its lifecycle: the eight windows declared at start (and
// the selection overlay built on demand), what a resize, move or close request does, the
// main window's saved size and place in "window-state.json", the floating bar's snap back
// to the top of the screen, and the commands `open_main_dashboard` and `toggle_tovk_bar`.
#include <array>
#include <chrono>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/event_emitter.h"
#include "host/monitors.h"
#include "host/screen_capture.h"
#include "host/window_host.h"
#include "host/window_labels.h"
#include "shell/permissions.h"
#include "state/settings_save.h"
#include "support/runtime.h"
#include "support/store.h"
#include "voice/voice_session.h"

namespace tovk::hotkey {
class Hotkeys;
}

namespace tovk::shell {

inline constexpr std::string_view MAIN_WINDOW = host::windows::MAIN;
inline constexpr std::string_view BAR_WINDOW = host::windows::TOVK_BAR;
inline constexpr std::string_view CONTEXTUAL_MENU_WINDOW = host::windows::CONTEXTUAL_MENU;
inline constexpr std::string_view SELECTION_OVERLAY_WINDOW = host::windows::SELECTION_OVERLAY;
inline constexpr std::string_view WINDOW_STATE_STORE = "window-state.json";
// Sent to a window whose inner size changed (payload null).
inline constexpr std::string_view WINDOW_RESIZED_EVENT = "window-resized";

// The main window's minimum size, below which a size is neither saved nor restored.
inline constexpr double MAIN_MIN_WIDTH = 900;
inline constexpr double MAIN_MIN_HEIGHT = 620;
// The screen assumed when no primary monitor can be read.
inline constexpr host::LogicalSize FALLBACK_SCREEN{1920, 1080};
inline constexpr std::chrono::milliseconds BAR_SNAP_DELAY{150};

// The eight windows created (hidden) at start, in declaration order.
const std::array<host::WindowDef, 8> &declared_windows();
// The overlay, full screen on `monitor` (or where the platform puts it).
host::WindowDef selection_overlay_def(const std::optional<host::Monitor> &monitor);

// Declares every window of the table; the first failure is the error.
std::expected<void, std::string> declare_windows(host::WindowHost &windows);

// The pending bar-snap task (BAR_SNAP_TASK): at most one, each bar move replaces it.
class BarSnap {
public:
  void replace(rt::TimerHandle task);
  void cancel();

private:
  std::mutex mutex_;
  rt::TimerHandle pending_;
};

// What the window lifecycle needs of the program. The referenced objects outlive every
// call and the pending snap.
struct ShellServices {
  host::WindowHost &windows;
  host::Monitors &monitors;
  host::EventEmitter &events;
  rt::Clock &clock;
  voice::VoiceSessions &sessions;
  BarSnap &bar_snap;
  std::string settings_store = "settings.json";
  std::string window_state_store = std::string(WINDOW_STATE_STORE);
  // What a settings save changes beyond the file (start-up sets them).
  SettingsSaveHooks settings_hooks{};
  // The global shortcuts, for the settings screen; none until start-up made them.
  hotkey::Hotkeys *hotkeys = nullptr;
  // The screen's pixels, kept from under the selection overlay before it shows; none: the
  // overlay covers the screen without a copy.
  host::ScreenCapture *screens = nullptr;
  // Called after a close request hid "main" (start-up sets it when no tray shows the icon).
  std::function<void()> on_main_closed{};
  // Called after any window was hidden or destroyed: the listening its page started ends
  // (start-up sets it once the speech browser's services exist). Loop thread.
  std::function<void(std::string_view label)> on_window_hidden{};

  // The voice features' view of the program; they bring the bar home through bring_bar_home.
  voice::VoiceServices voice() const;
  // How a save of "settings.json" reaches the shortcuts, the tray, the bar and the pages.
  SettingsSaveServices settings_save() const;
};

// Saves the whole record through persist_settings (command save_settings). Any thread.
std::expected<void, std::string> save_settings(const ShellServices &app, AppSettings settings);

// The main window's logical size and place from the stored geometry on a screen of the
// given logical size. Pure.
struct MainGeometry {
  host::LogicalSize size;
  std::optional<host::Point> position; // none: centre the window
  bool operator==(const MainGeometry &) const = default;
};
MainGeometry main_geometry_from_state(const store::Store &state, host::LogicalSize screen);

// Sizes and places "main" from `state` on the primary monitor; failures are ignored.
// Showing it is the caller's step.
void restore_main_geometry(ShellServices &app, const store::Store &state);

enum class GeometrySave { resize, move, close };
// Writes "main"'s logical geometry to "window-state.json" when its queries succeed, it is
// large enough and (for a resize or move) visible; nothing is written or logged otherwise.
void save_main_geometry(ShellServices &app, GeometrySave what);

// The window-event listener: saves "main"'s geometry on resize, move and close; snaps the
// floating bar after it was moved; turns every close request of a declared window into a
// hide ("voice-input" also ends its voice session); hands every hide to on_window_hidden.
// Only the selection overlay (and any window outside the table) closes for good. Loop
// thread.
host::WindowEventAnswer handle_window_event(ShellServices &app, const host::WindowEvent &event);

// Moves the bar's top edge to the primary monitor's top edge, keeping its left.
void snap_bar(ShellServices &app);

enum class BarFocus : bool { keep, take };
// Moves the floating bar to its home place at the top of the primary monitor (where it is
// when none can be read) and shows it; `take` also unminimises and focuses it. Nothing
// when there is no bar; failures are ignored. Loop thread.
void bring_bar_home(host::WindowHost &windows, host::Monitors &monitors, BarFocus focus);

// The bar's switch turned on (brought home and focused) or off (hidden). Nothing when there
// is no bar; failures are ignored. Loop thread.
void apply_bar_switch(host::WindowHost &windows, host::Monitors &monitors, bool shown);

// Command `open_main_dashboard`: hides the Quick Actions window and brings "main" up.
std::expected<nlohmann::json, std::string> open_main_dashboard(ShellServices &app);
// Command `toggle_tovk_bar`: the bar's new visibility.
std::expected<nlohmann::json, std::string> toggle_tovk_bar(ShellServices &app);

// Whether the arguments (the program path included) hold "--silently" exactly.
bool launched_silently(int argc, const char *const *argv);

// The window steps of start-up, in this order: the floating bar at its home position
// (shown without focus) when `show_tovk_bar` is stored as true; "main" sized and placed
// from "window-state.json", then shown and focused unless `silently`; the page permission
// policy on every window. Window failures are ignored and permission failures logged.
// Error: "window-state.json" cannot be opened (an unreadable one is moved aside to
// window-state.json.bak by the store and the fallback geometry used). Loop thread.
std::expected<void, std::string> set_up_windows(ShellServices &app, bool silently);

// Shows the selection overlay (built first when it does not exist) and focuses it.
std::expected<void, std::string> open_selection_overlay(ShellServices &app);

} // namespace tovk::shell
