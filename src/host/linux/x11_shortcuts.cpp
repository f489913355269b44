// Global shortcuts through XGrabKey on the root window, from a connection of their own
// whose events a thread "x11-shortcuts" reads. Each shortcut is grabbed four times, with
// and without Caps Lock and Num Lock, so the locks do not disable it.
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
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

constexpr std::string_view kTarget = "tovk_lib::host";

struct Grab {
  KeyCode keycode;
  unsigned state;
  std::shared_ptr<ShortcutHandler> handler;
};

struct State {
  std::mutex mutex; // guards the connection and the maps
  DisplayPtr display;
  linux_host::ModifierMasks masks;
  std::map<std::uint64_t, Grab> grabs;
  std::map<KeyCode, std::uint64_t> held; // keycode -> grab whose press is not released yet
  std::uint64_t next_id = 1;
  int wake[2] = {-1, -1};
  std::atomic<bool> stopping{false};

  ~State() {
    for (int fd : wake)
      if (fd >= 0)
        close(fd);
  }

  std::array<unsigned, 4> variants(unsigned state) const {
    return {state, state | LockMask, state | masks.num_lock, state | LockMask | masks.num_lock};
  }

  // Events other threads' replies pulled off the socket sit in Xlib's queue, where poll()
  // cannot see them: tell the reader to look. Called with `mutex` held or not.
  void poke() {
    const char byte = 1;
    (void)!write(wake[1], &byte, 1);
  }

  void ungrab(KeyCode keycode, unsigned state) {
    Display *d = display.get();
    for (unsigned v : variants(state))
      XUngrabKey(d, keycode, v, DefaultRootWindow(d));
  }
};

class X11Grab final : public ShortcutGrab {
public:
  X11Grab(std::shared_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
  ~X11Grab() override {
    std::lock_guard lock(state_->mutex);
    auto it = state_->grabs.find(id_);
    if (it == state_->grabs.end())
      return;
    state_->ungrab(it->second.keycode, it->second.state);
    XSync(state_->display.get(), False);
    for (auto held = state_->held.begin(); held != state_->held.end();)
      held = held->second == id_ ? state_->held.erase(held) : std::next(held);
    state_->grabs.erase(it);
    state_->poke();
  }

private:
  std::shared_ptr<State> state_;
  std::uint64_t id_;
};

class X11Shortcuts final : public GlobalShortcuts {
public:
  explicit X11Shortcuts(std::shared_ptr<State> state) : state_(std::move(state)) {
    thread_ = std::thread([state = state_] { run(*state); });
  }

  ~X11Shortcuts() override {
    state_->stopping = true;
    state_->poke();
    thread_.join();
  }

protected:
  std::expected<std::unique_ptr<ShortcutGrab>, std::string>
  do_grab(const Accelerator &accelerator, ShortcutHandler on_event) override {
    std::lock_guard lock(state_->mutex);
    Display *d = state_->display.get();
    const KeySym sym = linux_host::keysym_for_code(accelerator.key);
    const KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (keycode == 0)
      return std::unexpected(fmt::format("The key {} is not on this keyboard.", accelerator.key));
    const unsigned state = linux_host::x11_state_for(accelerator.modifiers, state_->masks);
    for (const auto &[id, grab] : state_->grabs)
      if (grab.keycode == keycode && grab.state == state)
        return std::unexpected(shortcut_duplicate_error(accelerator));

    int error = 0;
    {
      X11ErrorTrap trap(d);
      for (unsigned v : state_->variants(state))
        XGrabKey(d, keycode, v, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
      error = trap.sync_and_take();
      if (error != 0) {
        // Gives back the variants that did succeed; ungrabbing the others is harmless.
        state_->ungrab(keycode, state);
        (void)trap.sync_and_take();
      }
    }
    state_->poke();
    if (error == BadAccess)
      return std::unexpected(shortcut_taken_error(accelerator));
    if (error != 0)
      return std::unexpected(fmt::format("Could not register {}: X error {}.",
                                         describe_accelerator(accelerator), error));
    const std::uint64_t id = state_->next_id++;
    state_->grabs.emplace(
        id, Grab{keycode, state, std::make_shared<ShortcutHandler>(std::move(on_event))});
    TOVK_LOG_DEBUG(kTarget, "Grabbed {}", describe_accelerator(accelerator));
    return std::make_unique<X11Grab>(state_, id);
  }

private:
  static void run(State &state) {
    pthread_setname_np(pthread_self(), "x11-shortcuts");
    const int x_fd = ConnectionNumber(state.display.get());
    while (!state.stopping) {
      dispatch_pending(state);
      pollfd fds[2] = {{x_fd, POLLIN, 0}, {state.wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR)
        break;
      if (fds[1].revents & POLLIN) {
        char buffer[64];
        while (read(state.wake[0], buffer, sizeof buffer) > 0) {
        }
      }
    }
  }

  static void dispatch_pending(State &state) {
    struct Fired {
      std::shared_ptr<ShortcutHandler> handler;
      ShortcutState kind;
    };
    std::vector<Fired> fired;
    {
      std::lock_guard lock(state.mutex);
      Display *d = state.display.get();
      const unsigned relevant = ShiftMask | ControlMask | state.masks.alt | state.masks.super;
      while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == MappingNotify) {
          XRefreshKeyboardMapping(&event.xmapping);
          continue;
        }
        if (event.type != KeyPress && event.type != KeyRelease)
          continue;
        const auto keycode = static_cast<KeyCode>(event.xkey.keycode);
        if (event.type == KeyPress) {
          const unsigned pressed_state = event.xkey.state & relevant;
          for (const auto &[id, grab] : state.grabs)
            if (grab.keycode == keycode && grab.state == pressed_state) {
              state.held[keycode] = id;
              fired.push_back({grab.handler, ShortcutState::pressed});
              break;
            }
        } else if (auto held = state.held.find(keycode); held != state.held.end()) {
          // The release belongs to the grab that took the press, whatever modifiers are
          // still down.
          if (auto grab = state.grabs.find(held->second); grab != state.grabs.end())
            fired.push_back({grab->second.handler, ShortcutState::released});
          state.held.erase(held);
        }
      }
    }
    for (auto &f : fired)
      (*f.handler)(f.kind);
  }

  std::shared_ptr<State> state_;
  std::thread thread_;
};

} // namespace

std::expected<std::unique_ptr<GlobalShortcuts>, std::string> make_platform_shortcuts() {
  auto display = linux_host::open_x_display();
  if (!display)
    return std::unexpected(display.error());
  auto state = std::make_shared<State>();
  state->display = std::move(*display);
  if (pipe2(state->wake, O_CLOEXEC | O_NONBLOCK) != 0)
    return std::unexpected(std::string("Could not create the shortcut thread's wake-up pipe."));
  Display *d = state->display.get();
  state->masks = linux_host::read_modifier_masks(d);
  // One release per physical release, not one per auto-repeat.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(d, True, &supported);
  XFlush(d);
  return std::make_unique<X11Shortcuts>(std::move(state));
}

} // namespace tovk::host
