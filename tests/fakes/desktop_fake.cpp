#include "fakes/desktop_fake.h"

namespace tovk::fakes {

void FakeDesktop::add_window(host::NativeWindow window) {
  std::lock_guard lock(mutex_);
  windows_.insert(window);
}

void FakeDesktop::remove_window(host::NativeWindow window) {
  std::lock_guard lock(mutex_);
  windows_.erase(window);
  if (foreground_ == window)
    foreground_.reset();
}

void FakeDesktop::set_foreground(std::optional<host::NativeWindow> window) {
  std::lock_guard lock(mutex_);
  foreground_ = window;
}

void FakeDesktop::set_cursor(host::ScreenPoint point) {
  std::lock_guard lock(mutex_);
  cursor_ = point;
}

void FakeDesktop::fail_bring_to_front(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  raise_error_ = std::move(error);
}

void FakeDesktop::set_raise_works(bool works) {
  std::lock_guard lock(mutex_);
  raise_works_ = works;
}

void FakeDesktop::fail_cursor(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  cursor_error_ = std::move(error);
}

void FakeDesktop::set_caret(host::NativeWindow window, bool shown) {
  std::lock_guard lock(mutex_);
  if (shown)
    carets_.insert(window);
  else
    carets_.erase(window);
}

bool FakeDesktop::do_shows_text_caret(host::NativeWindow window) {
  std::lock_guard lock(mutex_);
  return carets_.contains(window);
}

void FakeDesktop::set_window_process(host::NativeWindow window, std::optional<long> pid) {
  std::lock_guard lock(mutex_);
  if (pid)
    processes_[window] = *pid;
  else
    processes_.erase(window);
}

std::optional<long> FakeDesktop::do_window_process(host::NativeWindow window) {
  std::lock_guard lock(mutex_);
  auto it = processes_.find(window);
  if (it == processes_.end())
    return std::nullopt;
  return it->second;
}

void FakeDesktop::set_window_class(host::NativeWindow window, std::vector<std::string> names) {
  std::lock_guard lock(mutex_);
  classes_[window] = std::move(names);
}

std::vector<std::string> FakeDesktop::do_window_class_names(host::NativeWindow window) {
  std::lock_guard lock(mutex_);
  auto it = classes_.find(window);
  return it == classes_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<host::NativeWindow> FakeDesktop::raised() const {
  std::lock_guard lock(mutex_);
  return raised_;
}

std::optional<host::NativeWindow> FakeDesktop::do_foreground_window() {
  std::lock_guard lock(mutex_);
  return foreground_;
}

std::expected<void, std::string> FakeDesktop::do_bring_to_front(host::NativeWindow window) {
  std::lock_guard lock(mutex_);
  raised_.push_back(window);
  if (raise_error_)
    return std::unexpected(*raise_error_);
  if (raise_works_)
    foreground_ = window;
  return {};
}

bool FakeDesktop::do_window_exists(host::NativeWindow window) {
  std::lock_guard lock(mutex_);
  return windows_.contains(window);
}

std::expected<host::ScreenPoint, std::string> FakeDesktop::do_cursor_position() {
  std::lock_guard lock(mutex_);
  if (cursor_error_)
    return std::unexpected(*cursor_error_);
  return cursor_;
}

void FakeScreenCapture::set_screens(std::vector<host::ScreenInfo> screens) {
  std::lock_guard lock(mutex_);
  screens_ = std::move(screens);
}

void FakeScreenCapture::fail_screens(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  screens_error_ = std::move(error);
}

void FakeScreenCapture::fail_capture(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  capture_error_ = std::move(error);
}

std::vector<host::PixelRect> FakeScreenCapture::captures() const {
  std::lock_guard lock(mutex_);
  return captures_;
}

std::expected<std::vector<host::ScreenInfo>, std::string> FakeScreenCapture::do_screens() {
  std::lock_guard lock(mutex_);
  if (screens_error_)
    return std::unexpected(*screens_error_);
  return screens_;
}

std::expected<host::RgbaImage, std::string>
FakeScreenCapture::do_capture(const host::PixelRect &rect) {
  std::lock_guard lock(mutex_);
  captures_.push_back(rect);
  if (capture_error_)
    return std::unexpected(*capture_error_);
  host::RgbaImage image{
      static_cast<std::uint32_t>(rect.width), static_cast<std::uint32_t>(rect.height), {}};
  image.pixels.reserve(std::size_t(rect.width) * rect.height * 4);
  for (int y = 0; y < rect.height; ++y)
    for (int x = 0; x < rect.width; ++x)
      image.pixels.insert(image.pixels.end(), {std::uint8_t((rect.x + x) % 256),
                                               std::uint8_t((rect.y + y) % 256), 0x80, 0xff});
  return image;
}

} // namespace tovk::fakes
