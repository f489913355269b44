#include "phonetic/popup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "support/json_read.h"
#include "support/log.h"

namespace tovk::phonetic {

namespace {

constexpr std::string_view kTarget = "tovk_lib::phonetic";

// Truncates toward zero, saturating at the 32-bit limits (a non-number gives 0).
int to_i32(double v) {
  if (std::isnan(v))
    return 0;
  const double t = std::trunc(v);
  if (t >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

void ignore(std::string_view what, const std::expected<void, std::string> &r) {
  if (!r)
    TOVK_LOG_DEBUG(kTarget, "Popup {} failed: {}", what, r.error());
}

} // namespace

nlohmann::ordered_json to_json(const CaretPosition &caret) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["x"] = caret.x;
  out["y"] = caret.y;
  out["height"] = caret.height;
  return out;
}

CaretPosition caret_position(host::CaretLocator *locator, host::Desktop *desktop) {
  if (locator) {
    if (auto caret = locator->focused_caret();
        caret && !(caret->x == 0 && caret->y == 0 && caret->height == 0)) {
      // A size that is no caret's (none, or the window's height, as input method clients
      // report for some toolkits): a line's.
      const double line = caret->height <= 0 || caret->height > 128 ? 20.0 : caret->height;
      return {caret->x, caret->y + line, std::max(line, 16.0)};
    }
  }
  host::ScreenPoint p;
  if (desktop)
    if (auto cursor = desktop->cursor_position())
      p = *cursor;
  return {static_cast<double>(p.x), static_cast<double>(p.y) + 20, 16};
}

int popup_height(std::uint32_t n) {
  const std::uint64_t h = 44ull * n + 12;
  return static_cast<int>(std::min<std::uint64_t>(std::max<std::uint64_t>(h, 56), 1u << 30));
}

PopupPlacement place_popup(std::int32_t x_in, std::int32_t y_in, std::uint32_t n, double scale,
                           const std::vector<host::Monitor> &monitors) {
  const double s = scale > 0 && std::isfinite(scale) ? scale : 1.0;
  const int h = popup_height(n);
  double x = x_in;
  double y = y_in;
  if (!monitors.empty()) {
    const host::Monitor *chosen = &monitors.front();
    for (const host::Monitor &m : monitors) {
      const auto &b = m.bounds;
      if (b.x <= x && x < static_cast<double>(b.x) + b.width && b.y <= y &&
          y < static_cast<double>(b.y) + b.height) {
        chosen = &m;
        break;
      }
    }
    const auto &b = chosen->bounds;
    const double right = static_cast<double>(b.x) + b.width;
    const double bottom = static_cast<double>(b.y) + b.height;
    const int width_px = to_i32(POPUP_WIDTH * s);
    const int height_px = to_i32(h * s);
    if (x + width_px > right)
      x = right - width_px;
    if (y + height_px > bottom)
      y = y - h * s - 20 * s;
    x = std::max(x, static_cast<double>(b.x));
  }
  return {{POPUP_WIDTH, h}, {to_i32(x), to_i32(y)}};
}

void show_phonetic_popup(host::WindowHost &windows, host::Monitors &monitors, std::int32_t x,
                         std::int32_t y, std::uint32_t n) {
  if (!windows.exists(POPUP_WINDOW))
    return;
  const double scale = windows.scale_factor(POPUP_WINDOW).value_or(1.0);
  std::vector<host::Monitor> list;
  if (auto all = monitors.all())
    list = std::move(*all);
  const PopupPlacement place = place_popup(x, y, n, scale, list);
  ignore("resize", windows.set_size(POPUP_WINDOW, place.size, host::Unit::logical));
  ignore("move", windows.set_position(POPUP_WINDOW, place.position, host::Unit::physical));
  ignore("show", windows.show(POPUP_WINDOW));
}

void hide_phonetic_popup(host::WindowHost &windows) {
  if (windows.exists(POPUP_WINDOW))
    ignore("hide", windows.hide(POPUP_WINDOW));
}

} // namespace tovk::phonetic
