#pragma once
// The last screen-region capture (CAPTURED_IMAGE): base64 PNG text that follow-up
// questions in the result window send along. Any thread; the lock is held only to copy.
#include <optional>
#include <string>

namespace tovk::ai {

// Replaces the held image (none: forget it).
void set_captured_image(std::optional<std::string> png_base64);
// A copy of the held image, or none.
std::optional<std::string> captured_image();

} // namespace tovk::ai
