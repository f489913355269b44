#include "ai/captured_image.h"

#include <mutex>
#include <utility>

namespace tovk::ai {
namespace {

struct CapturedImageSlot {
  std::mutex mutex;
  std::optional<std::string> png_base64;
};

CapturedImageSlot &slot() {
  static CapturedImageSlot s;
  return s;
}

} // namespace

void set_captured_image(std::optional<std::string> png_base64) {
  auto &s = slot();
  std::optional<std::string> old;
  {
    std::lock_guard lock(s.mutex);
    old = std::exchange(s.png_base64, std::move(png_base64));
  }
  // `old` (possibly megabytes) is freed here, outside the lock.
}

std::optional<std::string> captured_image() {
  auto &s = slot();
  std::lock_guard lock(s.mutex);
  return s.png_base64;
}

} // namespace tovk::ai
