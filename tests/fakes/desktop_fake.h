#pragma once
// A scripted desktop: a set of windows, one of them in front, a cursor; records every
// bring_to_front and can fail it. A scripted screen capture: screens and a solid colour.
// Thread-safe.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "host/screen_capture.h"

namespace tovk::fakes {

class FakeDesktop final : public host::Desktop {
public:
  void add_window(host::NativeWindow window);
  void remove_window(host::NativeWindow window);
  void set_foreground(std::optional<host::NativeWindow> window);
  void set_cursor(host::ScreenPoint point);
  // Later bring_to_front calls fail with `error` (none: succeed again).
  void fail_bring_to_front(std::optional<std::string> error);
  // Whether a successful bring_to_front puts the window in front (default true).
  void set_raise_works(bool works);
  void fail_cursor(std::optional<std::string> error);
  // Whether `window`'s application shows a blinking text caret.
  void set_caret(host::NativeWindow window, bool shown);
  // The process that owns `window` (none: it does not say).
  void set_window_process(host::NativeWindow window, std::optional<long> pid);
  // The class names of `window` (WM_CLASS on X11).
  void set_window_class(host::NativeWindow window, std::vector<std::string> names);
  std::vector<host::NativeWindow> raised() const;

protected:
  std::optional<host::NativeWindow> do_foreground_window() override;
  std::expected<void, std::string> do_bring_to_front(host::NativeWindow window) override;
  bool do_window_exists(host::NativeWindow window) override;
  std::expected<host::ScreenPoint, std::string> do_cursor_position() override;
  bool do_shows_text_caret(host::NativeWindow window) override;
  std::optional<long> do_window_process(host::NativeWindow window) override;
  std::vector<std::string> do_window_class_names(host::NativeWindow window) override;

private:
  std::map<host::NativeWindow, std::vector<std::string>> classes_;
  std::map<host::NativeWindow, long> processes_;
  std::set<host::NativeWindow> carets_;
  mutable std::mutex mutex_;
  std::set<host::NativeWindow> windows_;
  std::optional<host::NativeWindow> foreground_;
  host::ScreenPoint cursor_;
  std::optional<std::string> raise_error_;
  std::optional<std::string> cursor_error_;
  bool raise_works_ = true;
  std::vector<host::NativeWindow> raised_;
};

class FakeScreenCapture final : public host::ScreenCapture {
public:
  void set_screens(std::vector<host::ScreenInfo> screens);
  void fail_screens(std::optional<std::string> error);
  void fail_capture(std::optional<std::string> error);
  // Every rectangle read, in physical pixels.
  std::vector<host::PixelRect> captures() const;

protected:
  std::expected<std::vector<host::ScreenInfo>, std::string> do_screens() override;
  // A solid image: red = x % 256, green = y % 256, blue = 0x80.
  std::expected<host::RgbaImage, std::string> do_capture(const host::PixelRect &rect) override;

private:
  mutable std::mutex mutex_;
  std::vector<host::ScreenInfo> screens_{{0, 0, 1920, 1080, 1.0}};
  std::optional<std::string> screens_error_;
  std::optional<std::string> capture_error_;
  std::vector<host::PixelRect> captures_;
};

} // namespace tovk::fakes
