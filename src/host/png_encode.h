#pragma once
// PNG encoding of screen captures (libpng). Pure; any thread.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "host/screen_capture.h"

namespace tovk::host {

// An 8-bit RGBA PNG of `image`. Errors: "The image to encode is empty." for a zero side,
// "The image's pixel data does not match its size." or "PNG encoding failed: {reason}".
std::expected<std::vector<std::uint8_t>, std::string> encode_png_rgba(const RgbaImage &image);

} // namespace tovk::host
