#pragma once
// The screens attached to the desktop, in physical pixels, with their scale factors.
// Any thread: back-ends that must ask the toolkit on its loop thread wait for it.
#include <cmath>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "host/screen_capture.h"
#include "host/window_host.h"

namespace tovk::host {

struct Monitor {
  std::string name;
  PixelRect bounds;    // physical pixels on the virtual desktop
  PixelRect work_area; // bounds minus panels and docks
  double scale = 1.0;  // physical pixels per logical pixel
};

class Monitors {
public:
  virtual ~Monitors() = default;

  // Every monitor, the primary one first. The platform's text on failure.
  virtual std::expected<std::vector<Monitor>, std::string> all() = 0;

  // The primary monitor; none when the desktop names none and has no monitor at all.
  std::expected<std::optional<Monitor>, std::string> primary() {
    auto list = all();
    if (!list)
      return std::unexpected(list.error());
    if (list->empty())
      return std::optional<Monitor>{};
    return std::optional<Monitor>{list->front()};
  }

  // The monitor whose bounds hold `point` (physical pixels); none when it lies between
  // or outside every monitor.
  std::expected<std::optional<Monitor>, std::string> at_point(ScreenPoint point) {
    auto list = all();
    if (!list)
      return std::unexpected(list.error());
    for (const Monitor &m : *list) {
      const PixelRect &b = m.bounds;
      if (point.x >= b.x && point.y >= b.y && point.x - b.x < b.width && point.y - b.y < b.height)
        return std::optional<Monitor>{m};
    }
    return std::optional<Monitor>{};
  }
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize &) const = default;
};

// The monitor's size in logical pixels (physical size / scale factor). Pure.
inline LogicalSize monitor_logical_size(const Monitor &m) {
  const double s = m.scale > 0 ? m.scale : 1.0;
  return {m.bounds.width / s, m.bounds.height / s};
}

// The floating bar's home position on monitor `m`, in physical pixels: its top edge, with
// the bar's right part 20 pixels in from the right edge (x = left + width - trunc(420 x
// scale) - 20). The product is clamped to the 32-bit range; a non-number counts as 0.
// Pure.
inline Point bar_home_position(const Monitor &m) {
  const double product = std::trunc(420.0 * m.scale);
  long long inset = 0;
  if (!std::isnan(product))
    inset = product >= 2147483647.0    ? 2147483647LL
            : product <= -2147483648.0 ? -2147483648LL
                                       : static_cast<long long>(product);
  const long long x = static_cast<long long>(m.bounds.x) + m.bounds.width - inset - 20;
  const long long clamped = x > 2147483647LL ? 2147483647LL : x < -2147483648LL ? -2147483648LL : x;
  return {static_cast<int>(clamped), m.bounds.y};
}

} // namespace tovk::host
