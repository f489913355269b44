#include "host/linux/x11_error_trap.h"

#include <map>
#include <mutex>

namespace tovk::host::linux_host {

namespace {

std::mutex g_mutex;
std::map<Display *, int> g_traps; // connection -> first error code (0: none yet)
XErrorHandler g_previous = nullptr;

int trap_handler(Display *display, XErrorEvent *event) {
  XErrorHandler previous = nullptr;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_traps.find(display);
    if (it != g_traps.end()) {
      if (it->second == 0)
        it->second = event->error_code;
      return 0;
    }
    previous = g_previous;
  }
  return previous ? previous(display, event) : 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display *display) : display_(display) {
  XSync(display_, False); // errors of earlier requests are not ours to catch
  std::lock_guard lock(g_mutex);
  // Reinstalled each time: GDK puts its own handler back after its traps.
  XErrorHandler current = XSetErrorHandler(trap_handler);
  if (current != trap_handler)
    g_previous = current;
  g_traps[display_] = 0;
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(display_, False);
  std::lock_guard lock(g_mutex);
  g_traps.erase(display_);
}

int X11ErrorTrap::sync_and_take() {
  XSync(display_, False);
  std::lock_guard lock(g_mutex);
  int code = g_traps[display_];
  g_traps[display_] = 0;
  return code;
}

} // namespace tovk::host::linux_host
