#include "host/desktop.h"

#include <thread>

namespace tovk::host {

std::expected<void, std::string> Desktop::focus_target(NativeWindow target,
                                                       std::chrono::milliseconds settle) {
  if (auto brought = bring_to_front(target); !brought)
    return brought;
  if (settle.count() > 0)
    std::this_thread::sleep_for(settle);
  auto checked = check_target_in_front(target);
  const auto step = std::chrono::milliseconds(10);
  for (auto waited = std::chrono::milliseconds(0);
       !checked && checked.error() == kTargetNotInFrontError && waited < settle * 3;
       waited += step) {
    std::this_thread::sleep_for(step);
    checked = check_target_in_front(target);
  }
  return checked;
}

} // namespace tovk::host
