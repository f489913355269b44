// Screen areas through XGetImage on the root window. The X screen is listed as one
// screen at scale 1: monitors within it are not told apart here.
#include <bit>
#include <mutex>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "host/linux/x11_connection.h"
#include "host/linux/x11_error_trap.h"
#include "host/platform.h"

namespace tovk::host {

namespace {

using linux_host::DisplayPtr;

// The 8-bit value of the channel `mask` selects from `pixel`.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0)
    return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  const unsigned long value = (pixel & mask) >> shift;
  return static_cast<std::uint8_t>(max == 255 ? value : (value * 255 + max / 2) / max);
}

class X11ScreenCapture final : public ScreenCapture {
public:
  explicit X11ScreenCapture(DisplayPtr display) : display_(std::move(display)) {}

protected:
  std::expected<std::vector<ScreenInfo>, std::string> do_screens() override {
    std::lock_guard lock(mutex_);
    Display *d = display_.get();
    const int screen = DefaultScreen(d);
    return std::vector<ScreenInfo>{
        ScreenInfo{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen), 1.0}};
  }

  std::expected<RgbaImage, std::string> do_capture(const PixelRect &rect) override {
    std::lock_guard lock(mutex_);
    Display *d = display_.get();
    linux_host::X11ErrorTrap trap(d);
    XImage *image =
        XGetImage(d, DefaultRootWindow(d), rect.x, rect.y, static_cast<unsigned>(rect.width),
                  static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (trap.sync_and_take() != 0 || !image) {
      if (image)
        XDestroyImage(image);
      return std::unexpected(std::string("The screen could not be read."));
    }
    RgbaImage out;
    out.width = static_cast<std::uint32_t>(rect.width);
    out.height = static_cast<std::uint32_t>(rect.height);
    out.pixels.resize(std::size_t(out.width) * out.height * 4);
    const bool common = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff;
    std::uint8_t *dst = out.pixels.data();
    for (int y = 0; y < rect.height; ++y) {
      const auto *row = reinterpret_cast<const std::uint8_t *>(image->data) +
                        std::size_t(y) * image->bytes_per_line;
      for (int x = 0; x < rect.width; ++x, dst += 4) {
        if (common) { // BGRX in memory: the usual 24-bit TrueColor
          dst[0] = row[x * 4 + 2];
          dst[1] = row[x * 4 + 1];
          dst[2] = row[x * 4 + 0];
        } else {
          const unsigned long pixel = XGetPixel(image, x, y);
          dst[0] = channel(pixel, image->red_mask);
          dst[1] = channel(pixel, image->green_mask);
          dst[2] = channel(pixel, image->blue_mask);
        }
        dst[3] = 255;
      }
    }
    XDestroyImage(image);
    return out;
  }

private:
  std::mutex mutex_;
  DisplayPtr display_;
};

} // namespace

std::expected<std::unique_ptr<ScreenCapture>, std::string> make_platform_screen_capture() {
  auto display = linux_host::open_x_display();
  if (!display)
    return std::unexpected(display.error());
  return std::make_unique<X11ScreenCapture>(std::move(*display));
}

} // namespace tovk::host
