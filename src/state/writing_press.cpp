#include "state/writing_press.h"

namespace tovk {

host::ScreenPoint WritingPress::cursor() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

void WritingPress::set_cursor(host::ScreenPoint point) {
  std::lock_guard lock(mutex_);
  cursor_ = point;
}

std::optional<host::NativeWindow> WritingPress::target() const {
  std::lock_guard lock(mutex_);
  return target_;
}

std::string WritingPress::captured_text() const {
  std::lock_guard lock(mutex_);
  return captured_text_;
}

void WritingPress::keep_capture(std::string text, std::optional<host::NativeWindow> target) {
  std::lock_guard lock(mutex_);
  captured_text_ = std::move(text);
  target_ = target;
}

ResultReadyPayload WritingPress::result() const {
  std::lock_guard lock(mutex_);
  return result_;
}

std::string WritingPress::result_text() const {
  std::lock_guard lock(mutex_);
  return result_.text;
}

std::string WritingPress::result_input() const {
  std::lock_guard lock(mutex_);
  return result_.input;
}

std::string WritingPress::result_json() const {
  return write_result_payload_json(result());
}

void WritingPress::set_result(ResultReadyPayload result) {
  std::lock_guard lock(mutex_);
  result_ = std::move(result);
}

std::optional<std::string> WritingPress::image() const {
  std::lock_guard lock(image_mutex_);
  return image_;
}

void WritingPress::set_image(std::optional<std::string> png_base64) {
  std::optional<std::string> old;
  {
    std::lock_guard lock(image_mutex_);
    old = std::exchange(image_, std::move(png_base64));
  }
  // `old` (possibly megabytes) is freed here, outside the lock.
}

} // namespace tovk
