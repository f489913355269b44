#pragma once
// The program's windows, addressed by label. Each shows the embedded page at its own
// route. The checks and the thread hop live here, so every back-end behaves alike; the
// back-end implements only the protected hooks, always called on the loop thread.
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
};

struct WindowDef {
  std::string label;            // kebab-case, e.g. "main", "quick-ask"
  std::string route = "/";      // page address inside the app, e.g. "/" or "/#/quick-ask"
  std::string title;            // window title
  Size size{800, 600};          // logical pixels
  std::optional<Size> min_size; // logical pixels
  bool centred = false;
  bool resizable = true;
  bool decorated = false;   // our windows draw their own frame
  bool transparent = false; // also: always on top, no taskbar entry, no shadow
  bool always_on_top = false;
  bool skip_taskbar = false;
};

enum class WindowEventKind {
  page_loaded,     // the page finished loading
  close_requested, // the user asked to close the window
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

class WindowHost {
public:
  explicit WindowHost(EventLoop &loop) : loop_(loop) {}
  virtual ~WindowHost() = default;
  WindowHost(const WindowHost &) = delete;
  WindowHost &operator=(const WindowHost &) = delete;

  // Creates the window, hidden, loading its route. Errors: an empty or malformed label,
  // a label already declared, or the back-end's failure. Any thread (waits for the loop).
  std::expected<void, std::string> declare(WindowDef def);

  // Show (and raise) or hide a declared window. Error "Window {label} not found" for an
  // unknown label. Any thread: from another thread the call waits for the loop's answer.
  std::expected<void, std::string> show(std::string_view label);
  std::expected<void, std::string> hide(std::string_view label);

  // Whether the window is declared and currently shown. Any thread.
  bool is_visible(std::string_view label);

  // Whether a window with this label is declared. Any thread.
  bool exists(std::string_view label) const;
  std::vector<std::string> labels() const;

  // Receives page loads and close requests, on the loop thread. Set before declaring.
  void set_event_handler(WindowEventHandler handler);

protected:
  virtual std::expected<void, std::string> do_declare(const WindowDef &def) = 0;
  virtual std::expected<void, std::string> do_show(const WindowDef &def) = 0;
  virtual std::expected<void, std::string> do_hide(const WindowDef &def) = 0;
  virtual bool do_is_visible(const WindowDef &def) = 0;

  // Back-ends report events through this; answers `prevent = false` without a handler.
  // Loop thread.
  WindowEventAnswer notify(const WindowEvent &event);

  // Back-ends call this when a window is gone for good (its close was not prevented):
  // its label counts as missing from then on. Loop thread.
  void forget(std::string_view label);

  EventLoop &loop() { return loop_; }

private:
  std::optional<WindowDef> find(std::string_view label) const;
  // Runs `op` on the loop thread and returns its answer.
  template <class T> T on_loop(std::function<T()> op, T if_dropped);

  EventLoop &loop_;
  mutable std::mutex mutex_;
  std::map<std::string, WindowDef, std::less<>> windows_;
  WindowEventHandler handler_;
};

// Labels are kebab-case: lower-case ASCII letters and digits in words joined by '-'.
bool is_valid_window_label(std::string_view label);

} // namespace tovk::host
