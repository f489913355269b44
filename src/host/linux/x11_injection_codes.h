#pragma once
// The keycodes the program's typists have taken for their own keys (see X11Typist). The
// keyboard hook never grabs them, and ignores their raw events, so typed text never ends
// the word the user is typing. Any thread.
#include <array>
#include <atomic>

namespace tovk::host::linux_host {

inline std::array<std::atomic<bool>, 256> &injection_keycodes() {
  static std::array<std::atomic<bool>, 256> codes{};
  return codes;
}

} // namespace tovk::host::linux_host
