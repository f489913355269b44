#pragma once
// Reading the pixels of a screen area. The clipping and the checks are shared here; a
// back-end only lists its screens and reads a rectangle that lies inside one. Any thread.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace tovk::host {

struct ScreenInfo {
  int x = 0; // physical pixels, on the virtual desktop
  int y = 0;
  int width = 0;
  int height = 0;
  double scale = 1.0; // physical pixels per logical pixel
};

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels; // width * height * 4 bytes, rows top to bottom
};

struct PixelRect {
  int x = 0; // physical pixels, on the virtual desktop
  int y = 0;
  int width = 0;
  int height = 0;
};

inline constexpr std::string_view kEmptyCaptureError = "The selected area lies outside the screen.";

class ScreenCapture {
public:
  virtual ~ScreenCapture() = default;

  // The screens, the primary one first; the platform's text on failure.
  std::expected<std::vector<ScreenInfo>, std::string> screens() { return do_screens(); }

  // The area at (x, y) of size (width, height), in logical pixels relative to `screen`'s
  // top-left corner, scaled by its factor and clipped to it. Error kEmptyCaptureError
  // when nothing of the area is on the screen, or the platform's text.
  std::expected<RgbaImage, std::string> capture(const ScreenInfo &screen, std::int32_t x,
                                                std::int32_t y, std::uint32_t width,
                                                std::uint32_t height);

protected:
  virtual std::expected<std::vector<ScreenInfo>, std::string> do_screens() = 0;
  // `rect` is non-empty and inside one of the screens.
  virtual std::expected<RgbaImage, std::string> do_capture(const PixelRect &rect) = 0;
};

// The physical rectangle `capture` reads, or none when it is empty. Pure.
std::optional<PixelRect> clip_capture_area(const ScreenInfo &screen, std::int32_t x, std::int32_t y,
                                           std::uint32_t width, std::uint32_t height);

} // namespace tovk::host
