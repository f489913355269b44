// The keyboard hook on X11. The keys the hook decides on are grabbed synchronously on the
// window that has the keyboard focus: each press freezes the keyboard until the hook
// answers, then XAllowEvents either drops the press (the application never sees it) or
// replays it to the focused window as if no grab existed. The grabs sit on the focus
// window itself, not on the root, because a grab on any other window moves the focus to
// it for the moment of the key (FocusOut and FocusIn to the application at every press,
// and toolkits drop their text's focus in between); the grabs follow the focus as it
// moves. Every other key, and mouse clicks, are seen through XInput2 raw events, which
// arrive without taking anything from the application; they end the word. Focus moves end
// it too.
#include <array>
#include <cerrno>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include "host/linux/x11_connection.h"
#include "host/linux/x11_error_trap.h"
#include "host/linux/x11_injection_codes.h"
#include "host/linux/x11_keys.h"
#include "host/system_typing.h"

namespace tovk::host {

namespace {

using linux_host::DisplayPtr;

struct TableKey {
  HookKey key = HookKey::other;
  char character = 0;
  bool grabbed = false;
};

class X11TypingHook final : public TypingHook {
public:
  X11TypingHook(DisplayPtr display, TypingHookHandlers handlers, int xi_opcode,
                bool own_windows_pass)
      : display_(std::move(display)), handlers_(std::move(handlers)), xi_opcode_(xi_opcode),
        own_windows_pass_(own_windows_pass) {}

  // Starts the thread and waits for the grabs. Error: why they could not be made.
  std::expected<void, std::string> install() {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0)
      return std::unexpected(std::string("The keyboard hook could not be started."));
    std::promise<std::expected<void, std::string>> installed;
    auto result = installed.get_future();
    thread_ = std::thread([this, &installed] { run(installed); });
    auto r = result.get();
    if (!r) {
      thread_.join();
      thread_ = {};
    }
    return r;
  }

  ~X11TypingHook() override {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
      thread_.join();
    }
    if (wake_ >= 0)
      ::close(wake_);
  }

private:
  void run(std::promise<std::expected<void, std::string>> &installed) {
    pthread_setname_np(pthread_self(), "phonetic-hook");
    Display *d = display_.get();
    linux_host::X11ErrorTrap trap(d); // for the thread's whole life: windows vanish
    trap_ = &trap;
    if (auto grabbed = grab(trap); !grabbed) {
      ungrab();
      XSync(d, False);
      trap.sync_and_take();
      installed.set_value(std::unexpected(grabbed.error()));
      return;
    }
    installed.set_value({});
    loop();
    ungrab();
    XSync(d, False);
    release_held_presses();
    trap.sync_and_take();
  }

  // A press that set off a grab before the grabs went is held by the frozen keyboard until
  // the hook answers; closing the connection instead would drop it. With the grabs gone no
  // new one can start, so after the sync every such press is in the queue: each goes on to
  // the application untouched.
  void release_held_presses() {
    Display *d = display_.get();
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == KeyPress)
        XAllowEvents(d, ReplayKeyboard, event.xkey.time);
    }
    XSync(d, False);
  }

  std::expected<void, std::string> grab(linux_host::X11ErrorTrap &trap) {
    Display *d = display_.get();
    root_ = DefaultRootWindow(d);
    net_active_ = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    net_pid_ = XInternAtom(d, "_NET_WM_PID", False);
    const auto masks = linux_host::read_modifier_masks(d);
    alt_mask_ = masks.alt;

    auto add = [&](KeySym sym, HookKey key, char c) {
      const KeyCode code = XKeysymToKeycode(d, sym);
      if (code == 0 || linux_host::injection_keycodes()[code].load())
        return;
      table_[code] = {key, c, true};
    };
    add(XK_BackSpace, HookKey::backspace, 0);
    add(XK_Return, HookKey::enter, 0);
    add(XK_space, HookKey::space, 0);
    add(XK_Escape, HookKey::escape, 0);
    add(XK_Up, HookKey::up, 0);
    add(XK_Down, HookKey::down, 0);
    add(XK_grave, HookKey::backtick, '`');
    for (char c = '0'; c <= '9'; ++c)
      add(XK_0 + (c - '0'), HookKey::digit, c);
    for (char c = 'a'; c <= 'z'; ++c)
      add(XK_a + (c - 'a'), HookKey::letter, c);
    // Keys that end a word and pass: grabbed so that one pressed while the relay still
    // owes the word's text can be held back until that text is in.
    for (KeySym sym : {XK_comma, XK_period, XK_semicolon, XK_apostrophe, XK_slash, XK_minus,
                       XK_equal, XK_bracketleft, XK_bracketright, XK_backslash, XK_Tab, XK_Left,
                       XK_Right, XK_Home, XK_End, XK_Delete})
      add(sym, HookKey::other, 0);

    // Shift, Caps Lock and Num Lock in every combination; Control and Alt are left to the
    // application (their own key press ends the word through the raw events).
    const unsigned extra[] = {ShiftMask, LockMask, masks.num_lock};
    for (unsigned combo = 0; combo < 8; ++combo) {
      unsigned mods = 0;
      for (unsigned bit = 0; bit < 3; ++bit)
        if (combo & (1u << bit))
          mods |= extra[bit];
      combos_.push_back(mods);
    }
    // A program that holds some of these keys on the root would take them from the hook.
    grab_keys(root_);
    if (trap.sync_and_take() != 0) {
      ungrab_keys(root_);
      XSync(d, False);
      trap.sync_and_take();
      return std::unexpected(
          std::string("The keyboard hook could not be installed: another program holds some "
                      "of the typing keys."));
    }
    grab_window_ = root_;
    follow_focus(trap);

    // Raw events of every key and button, from every device.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(d, root_, &mask, 1);
    XSelectInput(d, root_, PropertyChangeMask);
    for (KeySym sym : {XK_Shift_L, XK_Shift_R, XK_Caps_Lock, XK_Num_Lock, XK_ISO_Level3_Shift})
      if (KeyCode code = XKeysymToKeycode(d, sym))
        modifier_only_[code] = true;
    if (trap.sync_and_take() != 0)
      return std::unexpected(
          std::string("The keyboard hook could not be installed: the X server refused its "
                      "event selection."));
    focus_ = current_focus();
    own_focus_ = focus_is_own();
    return {};
  }

  void grab_keys(Window window) {
    Display *d = display_.get();
    for (std::size_t code = 0; code < table_.size(); ++code)
      if (table_[code].grabbed)
        for (unsigned mods : combos_)
          XGrabKey(d, static_cast<int>(code), mods, window, False, GrabModeAsync, GrabModeSync);
  }

  void ungrab_keys(Window window) {
    Display *d = display_.get();
    for (std::size_t code = 0; code < table_.size(); ++code)
      if (table_[code].grabbed)
        XUngrabKey(d, static_cast<int>(code), AnyModifier, window);
  }

  // Moves the grabs to the window that has the keyboard focus now (the root when the focus
  // follows the pointer, or when that window's own grabs leave no room for the hook's).
  void follow_focus(linux_host::X11ErrorTrap &trap) {
    Display *d = display_.get();
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    Window target = focus == None || focus == PointerRoot ? root_ : focus;
    if (target == grab_window_)
      return;
    trap.sync_and_take();
    if (target != root_) {
      // Its focus changes tell when to move on; the grabs go first, so no key slips by.
      XSelectInput(d, target, FocusChangeMask | StructureNotifyMask);
      grab_keys(target);
      if (trap.sync_and_take() != 0) {
        ungrab_keys(target);
        XSelectInput(d, target, NoEventMask);
        trap.sync_and_take();
        target = root_;
        if (target == grab_window_)
          return;
        grab_keys(root_);
      }
    } else {
      grab_keys(root_);
    }
    if (grab_window_ != root_)
      XSelectInput(d, grab_window_, NoEventMask);
    ungrab_keys(grab_window_);
    grab_window_ = target;
    XSync(d, False);
    trap.sync_and_take(); // the old window may be gone
  }

  void ungrab() {
    Display *d = display_.get();
    if (grab_window_ != 0) {
      ungrab_keys(grab_window_);
      if (grab_window_ != root_)
        XSelectInput(d, grab_window_, NoEventMask);
    }
    grab_window_ = 0;
    XFlush(d);
  }

  void loop() {
    Display *d = display_.get();
    const int xfd = ConnectionNumber(d);
    while (true) {
      while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        handle(event);
      }
      pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR)
        return;
      if (fds[1].revents & POLLIN)
        return;
      if (fds[0].revents & (POLLERR | POLLHUP))
        return;
    }
  }

  void handle(XEvent &event) {
    Display *d = display_.get();
    if (event.type == KeyPress) {
      on_grabbed_press(event.xkey);
      return;
    }
    if (event.type == PropertyNotify && event.xproperty.atom == net_active_) {
      follow_focus(*trap_);
      check_focus();
      return;
    }
    if ((event.type == FocusOut || event.type == FocusIn) && event.xfocus.mode != NotifyGrab &&
        event.xfocus.mode != NotifyUngrab) {
      follow_focus(*trap_);
      check_focus();
      return;
    }
    if (event.type == DestroyNotify || event.type == UnmapNotify) {
      follow_focus(*trap_);
      return;
    }
    if (event.type != GenericEvent || event.xcookie.extension != xi_opcode_)
      return;
    if (!XGetEventData(d, &event.xcookie))
      return;
    const auto *raw = static_cast<const XIRawEvent *>(event.xcookie.data);
    if (event.xcookie.evtype == XI_RawKeyPress) {
      const int code = raw->detail;
      const bool ours = code >= 0 && code < 256 &&
                        (table_[code].grabbed || modifier_only_[code] ||
                         linux_host::injection_keycodes()[code].load());
      if (!ours) {
        follow_focus(*trap_);
        handlers_.on_word_break();
      }
    } else if (event.xcookie.evtype == XI_RawButtonPress) {
      // Wheel turns are buttons 4 to 7; only real clicks move the caret.
      if (raw->detail >= 1 && raw->detail <= 3 && !pointer_over_own_window())
        handlers_.on_word_break();
    }
    XFreeEventData(d, &event.xcookie);
  }

  void on_grabbed_press(const XKeyEvent &k) {
    Display *d = display_.get();
    const TableKey entry = k.keycode < 256 ? table_[k.keycode] : TableKey{};
    check_focus();
    if (own_focus_) {
      // The program's own windows compose Bangla themselves: their keys pass untouched.
      XAllowEvents(d, ReplayKeyboard, k.time);
      XFlush(d);
      return;
    }
    KeySym sym = NoSymbol;
    unsigned consumed = 0;
    XkbLookupKeySym(d, static_cast<KeyCode>(k.keycode), k.state, &consumed, &sym);
    HookKeyPress press{entry.key, entry.character, (k.state & ShiftMask) != 0,
                       (k.state & (ControlMask | alt_mask_)) != 0, static_cast<std::uint32_t>(sym)};
    const HookVerdict verdict = handlers_.on_key ? handlers_.on_key(press) : HookVerdict::pass;
    if (verdict == HookVerdict::swallow) {
      // Drop the press by ending the grab, which also thaws the keyboard: the keys queued
      // behind it (the release, the user's next keys, the injector's text) go their normal
      // way (a press of a grabbed key starts a new grab). Thawed first and ungrabbed after,
      // they would reach this connection under the grab still active, and be lost.
      XUngrabKeyboard(d, k.time);
    } else {
      XAllowEvents(d, ReplayKeyboard, k.time);
    }
    XFlush(d);
  }

  // The top-level window with the keyboard focus.
  Window current_focus() {
    Display *d = display_.get();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == PointerRoot || focus == None)
      return focus;
    return linux_host::x11_top_level_of(d, focus);
  }

  void check_focus() {
    const Window now = current_focus();
    if (now != focus_) {
      focus_ = now;
      own_focus_ = focus_is_own();
      handlers_.on_word_break();
    }
  }

  // Whether the window with the keyboard focus is one of this program's.
  bool focus_is_own() {
    Display *d = display_.get();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (!own_windows_pass_)
      return false;
    const long pid = linux_host::x11_window_pid(d, focus);
    trap_->sync_and_take();
    return pid == static_cast<long>(::getpid());
  }

  // Whether the click lands on one of this program's windows (the popup's candidates):
  // such a click picks a candidate and must not end the word first.
  bool pointer_over_own_window() {
    Display *d = display_.get();
    Window window = root_;
    for (int depth = 0; depth < 4; ++depth) {
      Window root_ret = 0, child = 0;
      int rx = 0, ry = 0, wx = 0, wy = 0;
      unsigned mask = 0;
      if (!XQueryPointer(d, window, &root_ret, &child, &rx, &ry, &wx, &wy, &mask) || !child)
        return false;
      if (window_pid(child) == static_cast<long>(::getpid()))
        return true;
      window = child;
    }
    return false;
  }

  long window_pid(Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_.get(), window, net_pid_, 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
      pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
      XFree(data);
    return pid;
  }

  DisplayPtr display_;
  TypingHookHandlers handlers_;
  int xi_opcode_;
  bool own_windows_pass_;
  int wake_ = -1;
  std::thread thread_;
  // Hook thread only.
  Window root_ = 0;
  Atom net_active_ = 0;
  Atom net_pid_ = 0;
  unsigned alt_mask_ = Mod1Mask;
  Window focus_ = 0;
  bool own_focus_ = false; // focus_ is one of this program's windows
  Window grab_window_ = 0; // where the keys are grabbed: the focus window, or the root
  std::vector<unsigned> combos_;
  linux_host::X11ErrorTrap *trap_ = nullptr;
  std::array<TableKey, 256> table_{};
  std::array<bool, 256> modifier_only_{};
};

} // namespace

std::expected<std::unique_ptr<TypingHook>, std::string>
make_platform_typing_hook(TypingHookHandlers handlers, bool own_windows_pass) {
  auto display = linux_host::open_x_display();
  if (!display)
    return std::unexpected(display.error());
  int opcode = 0, event = 0, error = 0;
  int major = 2, minor = 0;
  if (!XQueryExtension(display->get(), "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(display->get(), &major, &minor) != Success)
    return std::unexpected(
        std::string("The keyboard hook needs the X server's input extension (XInput 2)."));
  auto hook = std::make_unique<X11TypingHook>(std::move(*display), std::move(handlers), opcode,
                                              own_windows_pass);
  if (auto installed = hook->install(); !installed)
    return std::unexpected(installed.error());
  return std::unique_ptr<TypingHook>(std::move(hook));
}

} // namespace tovk::host
