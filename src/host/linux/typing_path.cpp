// The one place where system-wide typing's way into other applications is chosen, at each
// switch-on: the desktop's IBus where an ibus-daemon runs for this session and takes the
// program's engine (every toolkit speaks it, text arrives in order on one stream and the
// application reports its caret); the X11 key grab with accessibility edits and XTest
// elsewhere.
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "host/linux/atspi_focus.h"
#include "host/linux/ibus_engine.h"
#include "host/system_typing.h"
#include "support/log.h"

namespace tovk::host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host::typing";

enum class Path { ibus, x11 };

// The path the injector was made for; the hook, made next by the same start, follows it.
std::atomic<Path> &chosen_path() {
  static std::atomic<Path> path{Path::x11};
  return path;
}

// The window with the keyboard focus as its application made it: the focus itself or the
// nearest parent that names its process (toolkits give the focus to a child of their
// window); 0 when none names one. `pid` is that process.
Window focused_client(Display *d, long &pid) {
  const Atom net_pid = XInternAtom(d, "_NET_WM_PID", False);
  Window window = 0;
  int revert = 0;
  XGetInputFocus(d, &window, &revert);
  for (int depth = 0; depth < 8 && window != None && window != PointerRoot; ++depth) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool named = XGetWindowProperty(d, window, net_pid, 0, 1, False, XA_CARDINAL, &type,
                                          &format, &count, &after, &data) == Success &&
                       data && format == 32 && count == 1;
    if (named)
      pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
      XFree(data);
    if (named)
      return window;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &n))
      return 0;
    if (children)
      XFree(children);
    if (parent == root)
      return 0;
    window = parent;
  }
  return 0;
}

// GTK 4 cannot tell where its windows are on the screen: its IBus module reports the caret
// in the text widget's own coordinates with only the window's place added (the widget's own
// place in the window, a header bar at least, is missing), a box 50 pixels wide and as high
// as the window. Its accessible text gives the caret's box in its window instead.
// The answer is kept for the last window asked about: the popup is placed at every key of a
// word, and a process's map runs to thousands of lines. Loop thread.
bool draws_with_gtk4(Window client, long pid) {
  static Window last_client = 0;
  static long last_pid = 0;
  static bool last_answer = false;
  if (client == last_client && pid == last_pid)
    return last_answer;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  bool gtk4 = false;
  while (!gtk4 && std::getline(maps, line))
    gtk4 = line.find("/libgtk-4.so") != std::string::npos;
  last_client = client;
  last_pid = pid;
  last_answer = gtk4;
  return gtk4;
}

// The caret the application reported to IBus, on the screen: for GTK 4 its window's place
// and the accessible text's caret in it; none where that cannot be read. Loop thread (GDK's
// display and the accessibility bus's listener).
std::optional<CaretRect> on_screen(const CaretRect &reported) {
  GdkDisplay *display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display))
    return reported;
  Display *d = gdk_x11_display_get_xdisplay(display);
  gdk_x11_display_error_trap_push(display);
  long pid = 0;
  const Window client = focused_client(d, pid);
  const bool relative = client != 0 && pid > 0 && draws_with_gtk4(client, pid);
  int x = 0, y = 0;
  Window child = 0;
  const bool placed =
      relative && XTranslateCoordinates(d, client, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  // The window may have gone meanwhile.
  if (gdk_x11_display_error_trap_pop(display) != 0 || (relative && !placed))
    return std::nullopt;
  if (!relative)
    return reported;
  auto caret = linux_host::atspi_caret_in_window(pid);
  if (!caret)
    return std::nullopt;
  caret->x += x;
  caret->y += y;
  return caret;
}

class TypingCaret final : public CaretLocator {
public:
  explicit TypingCaret(std::unique_ptr<CaretLocator> fallback) : fallback_(std::move(fallback)) {}
  std::optional<CaretRect> focused_caret() override {
    if (chosen_path().load() == Path::ibus)
      if (auto caret = linux_host::ibus_caret(linux_host::ibus_typing())) {
        // Where the toolkit's own report cannot be placed, it is still nearer than the
        // pointer.
        if (auto placed = on_screen(*caret))
          caret = placed;
        return caret;
      }
    return fallback_ ? fallback_->focused_caret() : std::nullopt;
  }

private:
  std::unique_ptr<CaretLocator> fallback_;
};

// The key grab, while it serves: a daemon that comes (back) and takes the engine is the
// better way in, and typing moves to it at once, staying on.
class GrabWatchingIbus final : public TypingHook {
public:
  GrabWatchingIbus(std::unique_ptr<TypingHook> grab, std::function<void()> better)
      : grab_(std::move(grab)) {
    auto &ibus = linux_host::ibus_typing();
    linux_host::ibus_on_registered(ibus, better);
    // Registered since the path was chosen.
    if (linux_host::ibus_available(ibus))
      better();
  }
  ~GrabWatchingIbus() override { linux_host::ibus_on_registered(linux_host::ibus_typing(), {}); }
  bool passes_in_order() const override { return grab_->passes_in_order(); }

private:
  std::unique_ptr<TypingHook> grab_;
};

} // namespace

SystemTypingFactories make_platform_system_typing(EventLoop *loop) {
  SystemTypingFactories out;
  out.injector = [x11 = make_platform_injector_factory(
                      loop)]() -> std::expected<std::unique_ptr<KeystrokeInjector>, std::string> {
    auto &ibus = linux_host::ibus_typing();
    if (linux_host::ibus_available(ibus)) {
      chosen_path() = Path::ibus;
      TOVK_LOG_INFO(kTarget, "typing goes through the desktop's IBus");
      return linux_host::ibus_injector_factory(ibus)();
    }
    chosen_path() = Path::x11;
    TOVK_LOG_INFO(kTarget, "typing goes through the key grab: no input method takes it");
    return x11();
  };
  out.hook =
      [](TypingHookHandlers handlers) -> std::expected<std::unique_ptr<TypingHook>, std::string> {
    if (chosen_path().load() == Path::ibus)
      return linux_host::ibus_typing_hook_factory(linux_host::ibus_typing())(std::move(handlers));
    std::function<void()> better = handlers.on_better_path;
    auto grab = make_platform_typing_hook(std::move(handlers));
    if (!grab || !better)
      return grab;
    return std::make_unique<GrabWatchingIbus>(std::move(*grab), std::move(better));
  };
  return out;
}

std::unique_ptr<CaretLocator> make_platform_typing_caret_locator() {
  return std::make_unique<TypingCaret>(make_platform_caret_locator());
}

} // namespace tovk::host
