#pragma once
// A blocking pause of the calling thread. Keystroke helpers wait with it so that tests can
// pass one that moves a manual clock instead of sleeping.
#include <chrono>
#include <functional>
#include <thread>

namespace tovk::host {

using Pause = std::function<void(std::chrono::milliseconds)>;

inline void block_for(std::chrono::milliseconds d) {
  std::this_thread::sleep_for(d);
}

} // namespace tovk::host
