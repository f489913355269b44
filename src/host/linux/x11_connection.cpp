#include "host/linux/x11_connection.h"

#include "host/linux/x11_error_trap.h"

namespace tovk::host::linux_host {

std::expected<DisplayPtr, std::string> open_x_display() {
  Display *display = XOpenDisplay(nullptr);
  if (!display)
    return std::unexpected(std::string("No X display is available."));
  return DisplayPtr(display);
}

Window x11_top_level_of(Display *display, Window window) {
  const Window root = DefaultRootWindow(display);
  if (window == 0 || window == PointerRoot || window == root)
    return window == PointerRoot ? 0 : window;
  X11ErrorTrap trap(display);
  Window current = window;
  for (int depth = 0; depth < 64; ++depth) {
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, current, &root_return, &parent, &children, &count) ||
        trap.sync_and_take() != 0)
      return 0;
    if (children)
      XFree(children);
    if (parent == root || parent == 0)
      return current;
    current = parent;
  }
  return current;
}

} // namespace tovk::host::linux_host
