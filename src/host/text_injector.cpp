#include "host/text_injector.h"

#include <thread>

namespace tovk::host {

namespace {

// A keyboard grab (a shortcut's, another program's) takes the focus from the application
// for a moment: its text gets it back within milliseconds, rarely half a second later.
constexpr auto kFocusReturn = std::chrono::milliseconds(600);
constexpr auto kFocusPoll = std::chrono::milliseconds(2);

} // namespace

void EditingInjector::inject(std::size_t backspaces, std::u32string_view text, bool enter) {
  if (backspaces > 0 || !text.empty()) {
    // A bus edit reads the caret when it arrives: keys typed before must be in first.
    if (typed_) {
      target_->wait_typed();
      typed_ = false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kFocusReturn;
    for (bool trying = true; trying;) {
      switch (target_->replace(backspaces, text)) {
      case TextTarget::Edit::sent:
      case TextTarget::Edit::failed:
        // Sent: the application applies it even when its answer is late, so typing it
        // again would double it.
        backspaces = 0;
        text = {};
        trying = false;
        break;
      case TextTarget::Edit::erased_only:
        backspaces = 0;
        trying = false;
        break;
      case TextTarget::Edit::unfocused:
        if (std::chrono::steady_clock::now() >= deadline)
          trying = false; // the focus really moved on: type where it is now
        else
          std::this_thread::sleep_for(kFocusPoll);
        break;
      case TextTarget::Edit::unavailable:
        trying = false;
        break;
      }
    }
  }
  if (backspaces > 0 || !text.empty() || enter) {
    target_->type_keys(backspaces, text, enter);
    typed_ = true;
  }
}

void EditingInjector::pass_key(std::uint32_t native) {
  target_->type_key(native);
  typed_ = true;
}

} // namespace tovk::host
