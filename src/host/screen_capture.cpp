#include "host/screen_capture.h"

#include <algorithm>
#include <cmath>

namespace tovk::host {

std::optional<PixelRect> clip_capture_area(const ScreenInfo &screen, std::int32_t x, std::int32_t y,
                                           std::uint32_t width, std::uint32_t height) {
  const double scale = screen.scale > 0 ? screen.scale : 1.0;
  // In 64-bit arithmetic: the sums of 32-bit values cannot overflow there.
  const auto left = static_cast<std::int64_t>(std::floor(x * scale));
  const auto top = static_cast<std::int64_t>(std::floor(y * scale));
  const auto right = static_cast<std::int64_t>(std::ceil((double(x) + width) * scale));
  const auto bottom = static_cast<std::int64_t>(std::ceil((double(y) + height) * scale));
  const std::int64_t l = std::max<std::int64_t>(left, 0);
  const std::int64_t t = std::max<std::int64_t>(top, 0);
  const std::int64_t r = std::min<std::int64_t>(right, screen.width);
  const std::int64_t b = std::min<std::int64_t>(bottom, screen.height);
  if (r <= l || b <= t)
    return std::nullopt;
  return PixelRect{static_cast<int>(screen.x + l), static_cast<int>(screen.y + t),
                   static_cast<int>(r - l), static_cast<int>(b - t)};
}

std::expected<RgbaImage, std::string> ScreenCapture::capture(const ScreenInfo &screen,
                                                             std::int32_t x, std::int32_t y,
                                                             std::uint32_t width,
                                                             std::uint32_t height) {
  auto rect = clip_capture_area(screen, x, y, width, height);
  if (!rect)
    return std::unexpected(std::string(kEmptyCaptureError));
  return do_capture(*rect);
}

} // namespace tovk::host
