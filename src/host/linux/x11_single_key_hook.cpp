// The one-key hook on X11: a passive grab of the key on the root window, from a connection
// of the hook's own, read by the thread that calls run(). A pipe wakes that thread to
// stop. X11 cannot hand a grabbed key on, nor tell synthetic presses apart: every press
// and release of the key is kept, and all count as typed.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <fmt/format.h>

#include "host/linux/x11_connection.h"
#include "host/linux/x11_error_trap.h"
#include "host/linux/x11_keys.h"
#include "host/platform.h"
#include "support/log.h"

namespace tovk::host {

namespace {

using linux_host::DisplayPtr;
using linux_host::X11ErrorTrap;

class X11SingleKeyHook final : public SingleKeyHook {
public:
  X11SingleKeyHook(std::string key, int read_fd, int write_fd)
      : key_(std::move(key)), wake_{read_fd, write_fd} {}
  ~X11SingleKeyHook() override {
    for (int fd : wake_)
      close(fd);
  }

  std::expected<void, std::string> run(const HookedKeyHandler &on_key) override {
    if (stopped_)
      return {};
    auto display = linux_host::open_x_display();
    if (!display)
      return std::unexpected(display.error());
    Display *d = display->get();
    const linux_host::ModifierMasks masks = linux_host::read_modifier_masks(d);
    const KeySym sym = linux_host::keysym_for_code(key_);
    const KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (keycode == 0)
      return std::unexpected(fmt::format("The key {} is not on this keyboard.", key_));
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);
    if (!grab(d, keycode, masks))
      return std::unexpected(fmt::format("{} is already taken by another program.", key_));
    TOVK_LOG_INFO("tovk_lib::hotkey::f1_hook", "The voice key {} is held", key_);

    const int x_fd = ConnectionNumber(d);
    int wait_error = 0;
    while (!stopped_) {
      while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
          continue;
        if (event.xkey.keycode != keycode)
          continue;
        HookedKeyEvent hooked;
        hooked.down = event.type == KeyPress;
        const unsigned state = event.xkey.state;
        if (state & masks.alt)
          hooked.modifiers |= Modifier::alt;
        if (state & ControlMask)
          hooked.modifiers |= Modifier::control;
        if (state & ShiftMask)
          hooked.modifiers |= Modifier::shift;
        if (state & masks.super)
          hooked.modifiers |= Modifier::super;
        (void)on_key(hooked);
      }
      pollfd fds[2] = {{x_fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) {
        wait_error = errno;
        break;
      }
    }
    XUngrabKey(d, keycode, AnyModifier, DefaultRootWindow(d));
    XSync(d, False);
    if (wait_error != 0)
      return std::unexpected(
          fmt::format("Waiting for {} failed: {}", key_, std::strerror(wait_error)));
    TOVK_LOG_INFO("tovk_lib::hotkey::f1_hook", "The voice key {} is let go", key_);
    return {};
  }

  void stop() override {
    stopped_ = true;
    const char byte = 1;
    (void)!write(wake_[1], &byte, 1);
  }

private:
  // The key with any modifiers; when another program holds some combination, every
  // combination that is free, as long as the bare key is.
  static bool grab(Display *d, KeyCode keycode, const linux_host::ModifierMasks &masks) {
    X11ErrorTrap trap(d);
    const Window root = DefaultRootWindow(d);
    XGrabKey(d, keycode, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    if (trap.sync_and_take() == 0)
      return true;
    XUngrabKey(d, keycode, AnyModifier, root);
    (void)trap.sync_and_take();
    TOVK_LOG_INFO("tovk_lib::hotkey::f1_hook",
                  "Another program holds the voice key with some modifiers: only the free "
                  "combinations are taken");
    const unsigned bits[] = {ShiftMask,   ControlMask, masks.alt,
                             masks.super, LockMask,    masks.num_lock};
    bool bare = false;
    for (unsigned combo = 0; combo < (1u << std::size(bits)); ++combo) {
      unsigned state = 0;
      for (std::size_t i = 0; i < std::size(bits); ++i)
        if (combo & (1u << i))
          state |= bits[i];
      XGrabKey(d, keycode, state, root, False, GrabModeAsync, GrabModeAsync);
      const bool ok = trap.sync_and_take() == 0;
      if (state == 0)
        bare = ok;
    }
    if (!bare) {
      XUngrabKey(d, keycode, AnyModifier, root);
      (void)trap.sync_and_take();
    }
    return bare;
  }

  std::string key_;
  int wake_[2];
  std::atomic<bool> stopped_{false};
};

} // namespace

std::expected<std::unique_ptr<SingleKeyHook>, std::string>
make_platform_single_key_hook(const std::string &key) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    return std::unexpected(std::string("Could not create the key hook's wake-up pipe."));
  return std::make_unique<X11SingleKeyHook>(key, fds[0], fds[1]);
}

} // namespace tovk::host
