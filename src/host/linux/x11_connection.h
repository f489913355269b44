#pragma once
// One Xlib connection owned by one service. Xlib is used without XInitThreads, so each
// service keeps its own connection and never lets two threads use it at once.
#include <expected>
#include <memory>
#include <string>

#include <X11/Xlib.h>

namespace tovk::host::linux_host {

struct DisplayCloser {
  void operator()(Display *display) const {
    if (display)
      XCloseDisplay(display);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Opens $DISPLAY. Error "No X display is available." when it cannot be opened.
std::expected<DisplayPtr, std::string> open_x_display();

// The top-level window (child of the root) that holds `window`, or `window` itself when it
// is a top-level or the root; 0 when it does not exist.
Window x11_top_level_of(Display *display, Window window);

// The process that owns `window`: the _NET_WM_PID of the window or of its nearest parent
// that has one; 0 when none says (or the window is gone). Read afresh on each call: X
// reuses the ids of destroyed windows. The caller holds an X11ErrorTrap on `display`: the
// window may be gone.
long x11_window_pid(Display *display, Window window);

} // namespace tovk::host::linux_host
