#pragma once
// The keycodes the keystroke injector has taken for its own keys. The keyboard hook never
// grabs them, and ignores their raw events, so injected text never ends the word the user
// is typing. Any thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include <X11/Xlib.h>

namespace tovk::host::linux_host {

inline std::array<std::atomic<bool>, 256> &injection_keycodes() {
  static std::array<std::atomic<bool>, 256> codes{};
  return codes;
}

// Keycodes with no symbols at all, highest first (least likely to be taken later).
std::vector<KeyCode> spare_keycodes(Display *d);

} // namespace tovk::host::linux_host
