#pragma once
// The screen as it was just before a see-through window covered it, kept by the window's
// label: drawn under that window's page, which then stays opaque (so what the user sees is
// what a question about it sends), and read by a capture of the covered area instead of
// the window itself. Any thread.
#include <memory>
#include <optional>
#include <string_view>

#include "host/screen_capture.h"
#include "host/window_host.h"

namespace tovk::host {

struct Backdrop {
  ScreenInfo screen; // the screen `image` shows whole, in physical pixels
  RgbaImage image;
};

void set_backdrop(std::string_view label, std::shared_ptr<const Backdrop> backdrop);
// None when the window has none.
std::shared_ptr<const Backdrop> backdrop_of(std::string_view label);
void clear_backdrop(std::string_view label);

// How the whole kept screen is laid out under a window whose outer top-left is `at`
// (logical pixels on the virtual desktop; none: the screen's own corner), in the window's
// logical pixels: the image's size, and where its top-left lies from the window's (zero or
// less), so that each point of the window shows the screen under it, on any monitor.
struct BackdropPlacement {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};
BackdropPlacement place_backdrop(const ScreenInfo &screen, std::optional<Point> at);

// The part of `backdrop` that `capture` would read for this area (same clipping, same
// errors for an area off the screen). Pure.
std::expected<RgbaImage, std::string> crop_backdrop(const Backdrop &backdrop, std::int32_t x,
                                                    std::int32_t y, std::uint32_t width,
                                                    std::uint32_t height);

} // namespace tovk::host
