#pragma once
// X errors arrive asynchronously: XGrabKey returns at once and a BadAccess (the key is
// grabbed by another client) comes back later through the process-wide error handler,
// whose default ends the process. This shim catches the errors of one connection while a
// trap is alive, through a hook on the connection itself (GDK swaps the process-wide handler
// for its own traps and drops other connections' errors meanwhile), and passes every other
// error to the handler that was installed before. Any thread; one trap per connection at a
// time.
#include <X11/Xlib.h>

namespace tovk::host::linux_host {

class X11ErrorTrap {
public:
  explicit X11ErrorTrap(Display *display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap &) = delete;
  X11ErrorTrap &operator=(const X11ErrorTrap &) = delete;

  // Waits until the server has answered every request sent so far, then gives the first
  // error code caught since the trap began (or since the last call), 0 for none.
  int sync_and_take();

private:
  Display *display_;
};

} // namespace tovk::host::linux_host
