#pragma once
// Windows of other programs: which one is in front, bringing one to the front, whether it
// still exists, and the mouse cursor. The checks shared by every back-end live in the
// public calls; back-ends implement the hooks. Thread-safe.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "host/pause.h"

namespace tovk::host {

// A top-level window as the platform names it (an X11 window id, later a Win32 HWND);
// 0 is no window.
using NativeWindow = std::uint64_t;

struct ScreenPoint {
  int x = 0; // physical pixels
  int y = 0;
  bool operator==(const ScreenPoint &) const = default;
};

// The keys that paste the clipboard into an application.
enum class PasteKeys {
  control_v,
  // Most terminals: their Control+V reaches the program running there as a literal ^V.
  shift_control_v,
  // A terminal where no key of its default setup pastes the clipboard (xterm's and rxvt's
  // paste their own selection instead): no key may be sent for a paste.
  none,
};

inline constexpr std::string_view kTargetGoneError = "The target window no longer exists.";
inline constexpr std::string_view kTargetNotInFrontError =
    "The target window could not be brought to the front.";

class Desktop {
public:
  virtual ~Desktop() = default;

  // The top-level window that has the keyboard focus, or none.
  std::optional<NativeWindow> foreground_window() {
    auto window = do_foreground_window();
    if (window && *window == 0)
      return std::nullopt;
    return window;
  }

  // Asks the window manager to raise and focus `window`. Error kTargetGoneError for a
  // window that no longer exists, or the platform's text.
  std::expected<void, std::string> bring_to_front(NativeWindow window) {
    if (!window_exists(window))
      return std::unexpected(std::string(kTargetGoneError));
    return do_bring_to_front(window);
  }

  bool window_exists(NativeWindow window) { return window != 0 && do_window_exists(window); }

  // The process that owns `window` (on X11 its _NET_WM_PID), or none when it is gone or
  // does not say. A window id can be handed to another program once its window is gone:
  // the process tells the two apart.
  std::optional<long> window_process(NativeWindow window) {
    if (!window_exists(window))
      return std::nullopt;
    return do_window_process(window);
  }

  // The mouse cursor in physical screen pixels, or the platform's text.
  std::expected<ScreenPoint, std::string> cursor_position() { return do_cursor_position(); }

  // Whether synthetic keys would reach `target`: it must still exist and be in front.
  // Error kTargetGoneError or kTargetNotInFrontError.
  std::expected<void, std::string> check_target_in_front(NativeWindow target) {
    if (!window_exists(target))
      return std::unexpected(std::string(kTargetGoneError));
    if (foreground_window() != target)
      return std::unexpected(std::string(kTargetNotInFrontError));
    return {};
  }

  // Brings `target` to the front, waits `settle` (a blocking pause of the caller), then
  // checks that it is in front; the errors of the two calls above. Polls a little past
  // `settle` (up to four times as long) because window managers act asynchronously.
  std::expected<void, std::string> focus_target(NativeWindow target,
                                                std::chrono::milliseconds settle,
                                                const Pause &wait = block_for);

  // Whether the application that owns `window` shows a blinking text caret (a text field
  // has the keyboard focus). False when the platform cannot tell.
  bool shows_text_caret(NativeWindow window) {
    return window_exists(window) && do_shows_text_caret(window);
  }

  // The names `window`'s application gives its windows (on X11 the instance and class of
  // WM_CLASS, "xterm" and "XTerm"); empty when it is gone or gives none.
  std::vector<std::string> window_class_names(NativeWindow window) {
    if (!window_exists(window))
      return {};
    return do_window_class_names(window);
  }

  // Whether `window` belongs to a terminal emulator, known by its class names: a terminal
  // turns Control+C into an interrupt of the program running in it, so no copy shortcut
  // may go there.
  bool is_terminal(NativeWindow window);

  // How `window`'s application pastes the clipboard from the keyboard, known by the same
  // class names: Control+V outside terminals, else the terminal's own key, or none where
  // the terminal has none or names disagree (a wrong key would type into the program).
  PasteKeys paste_keys(NativeWindow window);

protected:
  virtual std::optional<NativeWindow> do_foreground_window() = 0;
  virtual std::expected<void, std::string> do_bring_to_front(NativeWindow window) = 0;
  virtual bool do_window_exists(NativeWindow window) = 0;
  virtual std::expected<ScreenPoint, std::string> do_cursor_position() = 0;
  virtual bool do_shows_text_caret(NativeWindow) { return false; }
  virtual std::optional<long> do_window_process(NativeWindow) { return std::nullopt; }
  virtual std::vector<std::string> do_window_class_names(NativeWindow) { return {}; }
};

} // namespace tovk::host
