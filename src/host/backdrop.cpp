#include "host/backdrop.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace tovk::host {

namespace {

struct Backdrops {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const Backdrop>, std::less<>> by_label;
};

Backdrops &backdrops() {
  static Backdrops state;
  return state;
}

} // namespace

void set_backdrop(std::string_view label, std::shared_ptr<const Backdrop> backdrop) {
  auto &st = backdrops();
  std::lock_guard lock(st.mutex);
  st.by_label.insert_or_assign(std::string(label), std::move(backdrop));
}

std::shared_ptr<const Backdrop> backdrop_of(std::string_view label) {
  auto &st = backdrops();
  std::lock_guard lock(st.mutex);
  auto it = st.by_label.find(label);
  return it == st.by_label.end() ? nullptr : it->second;
}

void clear_backdrop(std::string_view label) {
  auto &st = backdrops();
  std::lock_guard lock(st.mutex);
  if (auto it = st.by_label.find(label); it != st.by_label.end())
    st.by_label.erase(it);
}

BackdropPlacement place_backdrop(const ScreenInfo &screen, std::optional<Point> at) {
  const double scale = screen.scale > 0 ? screen.scale : 1.0;
  BackdropPlacement out;
  out.width = screen.width / scale;
  out.height = screen.height / scale;
  if (at) {
    out.left = screen.x / scale - at->x;
    out.top = screen.y / scale - at->y;
  }
  return out;
}

std::expected<RgbaImage, std::string> crop_backdrop(const Backdrop &backdrop, std::int32_t x,
                                                    std::int32_t y, std::uint32_t width,
                                                    std::uint32_t height) {
  const auto rect = clip_capture_area(backdrop.screen, x, y, width, height);
  if (!rect)
    return std::unexpected(std::string(kEmptyCaptureError));
  const RgbaImage &whole = backdrop.image;
  const int left = rect->x - backdrop.screen.x;
  const int top = rect->y - backdrop.screen.y;
  if (left < 0 || top < 0 || std::uint32_t(left + rect->width) > whole.width ||
      std::uint32_t(top + rect->height) > whole.height)
    return std::unexpected(std::string("The screen could not be read."));
  RgbaImage out;
  out.width = static_cast<std::uint32_t>(rect->width);
  out.height = static_cast<std::uint32_t>(rect->height);
  out.pixels.resize(std::size_t(out.width) * out.height * 4);
  for (std::uint32_t row = 0; row < out.height; ++row) {
    const auto from = whole.pixels.begin() + static_cast<std::ptrdiff_t>(
                                                 (std::size_t(top + row) * whole.width + left) * 4);
    std::copy(from, from + static_cast<std::ptrdiff_t>(out.width) * 4,
              out.pixels.begin() + static_cast<std::ptrdiff_t>(row) * out.width * 4);
  }
  return out;
}

} // namespace tovk::host
