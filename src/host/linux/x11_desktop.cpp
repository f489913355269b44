// Foreground window, raising and the cursor through EWMH (_NET_ACTIVE_WINDOW) on X11.
// Without a window manager (a bare X server) the X input focus stands in for the active
// window and raising sets the focus directly. Whether a window's application shows a text
// caret is asked of the accessibility bus, on the loop thread where its listener runs.
#include <chrono>
#include <mutex>
#include <thread>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "host/event_loop.h"
#include "host/linux/atspi_focus.h"
#include "host/linux/x11_connection.h"
#include "host/linux/x11_error_trap.h"
#include "host/platform.h"

namespace tovk::host {

namespace {

using linux_host::DisplayPtr;
using linux_host::X11ErrorTrap;

// How long a text that lost the focus to a keyboard grab is waited for.
constexpr auto kFocusReturn = std::chrono::milliseconds(600);

class X11Desktop final : public Desktop {
public:
  X11Desktop(DisplayPtr display, EventLoop *loop)
      : display_(std::move(display)), loop_(loop),
        net_active_window_(XInternAtom(display_.get(), "_NET_ACTIVE_WINDOW", False)),
        net_supported_(XInternAtom(display_.get(), "_NET_SUPPORTED", False)),
        net_wm_check_(XInternAtom(display_.get(), "_NET_SUPPORTING_WM_CHECK", False)),
        net_wm_pid_(XInternAtom(display_.get(), "_NET_WM_PID", False)) {}

protected:
  std::optional<NativeWindow> do_foreground_window() override {
    std::lock_guard lock(mutex_);
    Display *d = display_.get();
    if (wm_supports_active_window()) {
      auto active = root_window_property(net_active_window_);
      if (!active || *active == 0)
        return std::nullopt;
      return NativeWindow(*active);
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot)
      return std::nullopt;
    Window top = linux_host::x11_top_level_of(d, focus);
    if (top == 0 || top == DefaultRootWindow(d))
      return std::nullopt;
    return NativeWindow(top);
  }

  std::expected<void, std::string> do_bring_to_front(NativeWindow window) override {
    std::lock_guard lock(mutex_);
    Display *d = display_.get();
    const Window target = static_cast<Window>(window);
    X11ErrorTrap trap(d);
    if (wm_supports_active_window()) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = target;
      event.xclient.message_type = net_active_window_;
      event.xclient.format = 32;
      event.xclient.data.l[0] = 2; // source: a pager, so focus-stealing rules let it through
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &event);
    } else {
      XMapRaised(d, target);
      XSetInputFocus(d, target, RevertToParent, CurrentTime);
    }
    if (trap.sync_and_take() != 0)
      return std::unexpected(std::string(kTargetNotInFrontError));
    return {};
  }

  bool do_window_exists(NativeWindow window) override {
    std::lock_guard lock(mutex_);
    Display *d = display_.get();
    X11ErrorTrap trap(d);
    XWindowAttributes attributes;
    Status ok = XGetWindowAttributes(d, static_cast<Window>(window), &attributes);
    return trap.sync_and_take() == 0 && ok != 0;
  }

  std::expected<ScreenPoint, std::string> do_cursor_position() override {
    std::lock_guard lock(mutex_);
    Display *d = display_.get();
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &root_x, &root_y, &win_x, &win_y,
                       &mask))
      return std::unexpected(std::string("The mouse pointer is on another screen."));
    return ScreenPoint{root_x, root_y};
  }

  std::optional<long> do_window_process(NativeWindow window) override {
    std::lock_guard lock(mutex_);
    X11ErrorTrap trap(display_.get());
    auto pid = window_property(static_cast<Window>(window), net_wm_pid_, XA_CARDINAL);
    if (trap.sync_and_take() != 0 || !pid || *pid == 0)
      return std::nullopt;
    return static_cast<long>(*pid);
  }

  std::vector<std::string> do_window_class_names(NativeWindow window) override {
    std::lock_guard lock(mutex_);
    X11ErrorTrap trap(display_.get());
    XClassHint hint{};
    std::vector<std::string> names;
    if (XGetClassHint(display_.get(), static_cast<Window>(window), &hint)) {
      for (char *name : {hint.res_name, hint.res_class})
        if (name != nullptr && *name != '\0')
          names.emplace_back(name);
      if (hint.res_name)
        XFree(hint.res_name);
      if (hint.res_class)
        XFree(hint.res_class);
    }
    (void)trap.sync_and_take();
    return names;
  }

  bool do_shows_text_caret(NativeWindow window) override {
    if (loop_ == nullptr)
      return false;
    long pid = 0;
    {
      std::lock_guard lock(mutex_);
      X11ErrorTrap trap(display_.get());
      pid = static_cast<long>(
          window_property(static_cast<Window>(window), net_wm_pid_, XA_CARDINAL).value_or(0));
      (void)trap.sync_and_take();
    }
    // Our own windows could not answer the bus while the loop waits on it.
    if (pid <= 0 || pid == static_cast<long>(::getpid()))
      return false;
    // A keyboard grab (the shortcut's own, while its keys are down) takes the focus from
    // the text for a moment: wait for it to come back rather than answer "no caret".
    const auto deadline = std::chrono::steady_clock::now() + kFocusReturn;
    while (true) {
      const auto focus = call_on_loop<linux_host::TextFocus>(
          *loop_, [pid] { return linux_host::atspi_text_focus_of(pid); },
          linux_host::TextFocus::none);
      if (focus != linux_host::TextFocus::unfocused)
        return focus == linux_host::TextFocus::focused;
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

private:
  std::optional<unsigned long> root_window_property(Atom property, Atom type = XA_WINDOW) {
    return window_property(DefaultRootWindow(display_.get()), property, type);
  }

  // A 32-bit property of `window` (a window id, an atom, a number); its first value.
  std::optional<unsigned long> window_property(Window window, Atom property, Atom type) {
    Display *d = display_.get();
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(d, window, property, 0, 1, False, type, &actual_type, &format, &count,
                           &after, &data) != Success)
      return std::nullopt;
    std::optional<unsigned long> value;
    if (data && actual_type == type && format == 32 && count == 1)
      value = reinterpret_cast<unsigned long *>(data)[0];
    if (data)
      XFree(data);
    return value;
  }

  // A running EWMH window manager announces itself on the root and lists the active-window
  // protocol among what it supports.
  bool wm_supports_active_window() {
    Display *d = display_.get();
    if (!root_window_property(net_wm_check_))
      return false;
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool supported = false;
    if (XGetWindowProperty(d, DefaultRootWindow(d), net_supported_, 0, 4096, False, XA_ATOM,
                           &actual_type, &format, &count, &after, &data) == Success &&
        data && actual_type == XA_ATOM && format == 32) {
      auto *atoms = reinterpret_cast<Atom *>(data);
      for (unsigned long i = 0; i < count && !supported; ++i)
        supported = atoms[i] == net_active_window_;
    }
    if (data)
      XFree(data);
    return supported;
  }

  std::mutex mutex_;
  DisplayPtr display_;
  EventLoop *loop_;
  Atom net_active_window_;
  Atom net_supported_;
  Atom net_wm_check_;
  Atom net_wm_pid_;
};

} // namespace

std::expected<std::unique_ptr<Desktop>, std::string> make_platform_desktop(EventLoop *loop) {
  auto display = linux_host::open_x_display();
  if (!display)
    return std::unexpected(display.error());
  return std::make_unique<X11Desktop>(std::move(*display), loop);
}

} // namespace tovk::host
