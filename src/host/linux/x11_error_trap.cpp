#include "host/linux/x11_error_trap.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include <X11/Xlibint.h>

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

// The process-wide handler is not ours alone: while a GDK trap is pushed on the main thread,
// GDK's handler is installed and drops the errors of connections it did not open, so a
// refused grab on one of ours would pass for a success. An error hook on the connection
// itself sees its errors first, whoever holds the process-wide handler.
constexpr int kHookMark = 0x54564b; // marks a connection that has the hook

int connection_error(Display *display, xError *error, XExtCodes *, int *) {
  std::lock_guard lock(g_mutex);
  auto it = g_traps.find(display);
  if (it == g_traps.end())
    return False;
  if (it->second == 0)
    it->second = error->errorCode;
  return True;
}

void hook_connection(Display *display) {
  XEDataObject object;
  object.display = display;
  XExtData **list = XEHeadOfExtensionList(object);
  if (XFindOnExtensionList(list, kHookMark))
    return;
  XExtCodes *codes = XAddExtension(display);
  if (!codes)
    return;
  XESetError(display, codes->extension, connection_error);
  // Freed by Xlib with the connection.
  auto *mark = static_cast<XExtData *>(std::calloc(1, sizeof(XExtData)));
  if (!mark)
    return;
  mark->number = kHookMark;
  XAddToExtensionList(list, mark);
}

} // namespace

X11ErrorTrap::X11ErrorTrap(Display *display) : display_(display) {
  XSync(display_, False); // errors of earlier requests are not ours to catch
  hook_connection(display_);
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
