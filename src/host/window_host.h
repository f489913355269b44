#pragma once
// The program's windows, addressed by label. Each shows the embedded page at its own
// route. The checks and the thread hop live here, so every back-end behaves alike; the
// back-end implements only the protected hooks, always called on the loop thread.
//
// Every operation may be called from any thread: on the loop thread it runs at once,
// from another thread it is posted to the loop and the caller waits for the answer
// (hold no lock that loop work may take). After the loop has ended, operations fail
// with "The event loop has stopped.". An unknown label fails with "Window {label} not
// found".
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/event_loop.h"

namespace tovk::host {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size &) const = default;
};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point &) const = default;
};

// Logical pixels are physical pixels divided by the window's monitor's scale factor.
enum class Unit { logical, physical };

struct WindowDef {
  std::string label;             // kebab-case, e.g. "main", "quick-ask"
  std::string route = "/";       // page address inside the app, e.g. "/" or "/#/quick-ask"
  std::string title;             // window title
  Size size{800, 600};           // logical pixels
  std::optional<Size> min_size;  // logical pixels
  std::optional<Point> position; // logical pixels, outer top-left; none: the default place
  bool centred = false;
  bool resizable = true;
  bool decorated = false; // our windows draw their own frame
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool fullscreen = false; // on the monitor the window is placed on
  bool focusable = true;   // false: never takes the keyboard focus, not even when clicked
  // The page loads when the window is first shown rather than at start: for windows that
  // may never be shown, whose pages would only weigh on the shared web process.
  bool page_on_first_show = false;
  // The page outlives the window: destroying the window keeps its loaded page aside, and the
  // next window of the same label takes it up instead of building the page again (whose
  // script objects a rebuilt page would leave behind for the collector, use after use).
  bool page_outlives_window = false;
  bool operator==(const WindowDef &) const = default;
};

enum class WindowTheme { light, dark };

enum class WindowEventKind {
  page_loaded,     // the page finished loading
  close_requested, // the user asked to close the window
  resized,         // the inner size changed
  moved,           // the outer position changed
  hidden,          // the program's hide() or destroy() took the window off the screen
};

struct WindowEvent {
  std::string label;
  WindowEventKind kind;
};

// What the program does with a window event; for close_requested, `prevent` keeps the
// window (the program then decides to hide it). Ignored for other kinds.
struct WindowEventAnswer {
  bool prevent = false;
};
using WindowEventHandler = std::function<WindowEventAnswer(const WindowEvent &)>;

// A page's request for a browser permission, as the web view raises it.
enum class WebPermission { microphone, camera, notifications, clipboard_read, geolocation, other };
struct PermissionRequest {
  std::string label; // the window
  WebPermission kind;
  bool from_app_page; // the requesting page is one of the program's own pages
};
// True grants the request at once; false leaves it to the web view's default handling.
using PermissionHandler = std::function<bool(const PermissionRequest &)>;

class WindowHost {
public:
  using Result = std::expected<void, std::string>;

  explicit WindowHost(EventLoop &loop) : loop_(loop) {}
  virtual ~WindowHost() = default;
  WindowHost(const WindowHost &) = delete;
  WindowHost &operator=(const WindowHost &) = delete;

  // Creates the window, hidden, loading its route. Also builds windows later in the run
  // (the selection overlay). Errors: an empty or malformed label, a label already
  // declared, or the back-end's failure.
  Result declare(WindowDef def);

  // Show without focusing, hide, give the keyboard focus (raising the window).
  Result show(std::string_view label);
  Result hide(std::string_view label);
  Result focus(std::string_view label);
  Result minimize(std::string_view label);
  Result unminimize(std::string_view label);
  // Centres the window on the monitor it is on.
  Result center(std::string_view label);
  // The inner (page) size.
  Result set_size(std::string_view label, Size size, Unit unit);
  // The outer frame's top-left corner on the virtual desktop.
  Result set_position(std::string_view label, Point position, Unit unit);
  // Destroys the window; its label counts as missing at once.
  Result destroy(std::string_view label);
  // Lets the user move the window with the pointer from where it is now (a page's own
  // title bar asks for it while the primary button is down).
  Result start_dragging(std::string_view label);
  // Maximises the window, or restores it when it is maximised.
  Result toggle_maximize(std::string_view label);
  // The colour scheme of the window's native parts (frame, menus, dialogs); none follows
  // the desktop's.
  Result set_theme(std::string_view label, std::optional<WindowTheme> theme);

  // Queries; sizes and positions in physical pixels.
  std::expected<bool, std::string> visibility(std::string_view label);
  std::expected<Size, std::string> inner_size(std::string_view label);
  std::expected<Point, std::string> outer_position(std::string_view label);
  std::expected<double, std::string> scale_factor(std::string_view label);
  std::expected<bool, std::string> is_maximized(std::string_view label);
  // The title the window was declared with.
  std::expected<std::string, std::string> title(std::string_view label);

  // Whether the window is declared and currently shown; false on any failure.
  bool is_visible(std::string_view label);

  // Whether a window with this label is declared (and not destroyed).
  bool exists(std::string_view label) const;
  std::vector<std::string> labels() const;

  // Receives page loads, resizes, moves, close requests and hides, on the loop thread.
  void set_event_handler(WindowEventHandler handler);

  // Answers the page's browser-permission requests of this window from now on; without
  // a handler the web view handles them its own way.
  Result set_permission_handler(std::string_view label, PermissionHandler handler);

protected:
  virtual Result do_declare(const WindowDef &def) = 0;
  virtual Result do_show(const WindowDef &def) = 0;
  virtual Result do_hide(const WindowDef &def) = 0;
  virtual bool do_is_visible(const WindowDef &def) = 0;
  // The hooks below fail with "... is not supported" unless a back-end implements them.
  virtual Result do_focus(const WindowDef &def);
  virtual Result do_minimize(const WindowDef &def);
  virtual Result do_unminimize(const WindowDef &def);
  virtual Result do_center(const WindowDef &def);
  virtual Result do_set_size(const WindowDef &def, Size size, Unit unit);
  virtual Result do_set_position(const WindowDef &def, Point position, Unit unit);
  virtual Result do_destroy(const WindowDef &def);
  virtual Result do_start_dragging(const WindowDef &def);
  virtual Result do_toggle_maximize(const WindowDef &def);
  virtual Result do_set_theme(const WindowDef &def, std::optional<WindowTheme> theme);
  virtual std::expected<bool, std::string> do_is_maximized(const WindowDef &def);
  virtual std::expected<Size, std::string> do_inner_size(const WindowDef &def);
  virtual std::expected<Point, std::string> do_outer_position(const WindowDef &def);
  virtual std::expected<double, std::string> do_scale_factor(const WindowDef &def);
  virtual Result do_set_permission_handler(const WindowDef &def, PermissionHandler handler);

  // Back-ends report events through this; answers `prevent = false` without a handler.
  // Loop thread.
  WindowEventAnswer notify(const WindowEvent &event);

  // Back-ends call this when a window is gone for good (its close was not prevented):
  // its label counts as missing from then on. Loop thread.
  void forget(std::string_view label);

  EventLoop &loop() { return loop_; }

private:
  std::optional<WindowDef> find(std::string_view label) const;
  // Finds the window and runs `op` with its definition on the loop thread.
  template <class T, class Op>
  std::expected<T, std::string> with_window(std::string_view label, Op op);

  EventLoop &loop_;
  mutable std::mutex mutex_;
  std::map<std::string, WindowDef, std::less<>> windows_;
  WindowEventHandler handler_;
};

// Labels are kebab-case: lower-case ASCII letters and digits in words joined by '-'.
bool is_valid_window_label(std::string_view label);

// The error of a call on a window that was never declared or is gone.
std::string window_not_found(std::string_view label);

} // namespace tovk::host
