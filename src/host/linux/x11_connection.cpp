#include "host/linux/x11_connection.h"

#include <X11/Xatom.h>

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

long x11_window_pid(Display *display, Window window) {
  const Window root = DefaultRootWindow(display);
  const Atom net_pid = XInternAtom(display, "_NET_WM_PID", False);
  long pid = 0;
  for (int depth = 0; depth < 16 && window != None && window != PointerRoot && window != root;
       ++depth) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, net_pid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
      pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
      XFree(data);
    if (pid > 0)
      break;
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, window, &root_return, &parent, &children, &n))
      break;
    if (children)
      XFree(children);
    window = parent;
  }
  return pid;
}

} // namespace tovk::host::linux_host
