#include "host/desktop.h"

namespace tovk::host {

std::expected<void, std::string>
Desktop::focus_target(NativeWindow target, std::chrono::milliseconds settle, const Pause &wait) {
  if (auto brought = bring_to_front(target); !brought)
    return brought;
  if (settle.count() > 0)
    wait(settle);
  auto checked = check_target_in_front(target);
  const auto step = std::chrono::milliseconds(10);
  for (auto waited = std::chrono::milliseconds(0);
       !checked && checked.error() == kTargetNotInFrontError && waited < settle * 3;
       waited += step) {
    wait(step);
    checked = check_target_in_front(target);
  }
  return checked;
}

} // namespace tovk::host
