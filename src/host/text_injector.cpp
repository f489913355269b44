#include "host/text_injector.h"

#include <algorithm>
#include <thread>

#include "support/log.h"

namespace tovk::host {

namespace {

// A keyboard grab (a shortcut's, another program's) takes the focus from the application
// for a moment: its text gets it back within milliseconds, rarely half a second later.
constexpr auto kFocusReturn = std::chrono::milliseconds(600);
constexpr auto kFocusPoll = std::chrono::milliseconds(2);
constexpr std::string_view kTarget = "tovk_lib::host::typing";

} // namespace

bool EditingInjector::send(std::size_t &backspaces, std::u32string_view &text,
                           bool over_selection) {
  // A bus edit reads the caret when it arrives: keys typed before must be in first. Keys
  // still on their way after the wait keep the text on their stream: the word is held
  // back and typed whole, a passed character is typed.
  if (typed_) {
    if (!target_->wait_typed())
      return false;
    typed_ = false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kFocusReturn;
  while (true) {
    switch (target_->replace(backspaces, text, over_selection)) {
    case TextTarget::Edit::sent:
    case TextTarget::Edit::failed:
      // Sent: the application applies it even when its answer is late, so typing it
      // again would double it.
      backspaces = 0;
      text = {};
      return true;
    case TextTarget::Edit::erased_only:
      backspaces = 0;
      return true;
    case TextTarget::Edit::unfocused:
      if (std::chrono::steady_clock::now() >= deadline)
        return false; // the focus really moved on
      std::this_thread::sleep_for(kFocusPoll);
      break;
    case TextTarget::Edit::unavailable:
      return false;
    }
  }
}

void EditingInjector::inject(std::size_t backspaces, std::u32string_view text, bool enter) {
  end_word();
  if (backspaces > 0 || !text.empty())
    send(backspaces, text, false);
  if (backspaces > 0 || !text.empty() || enter) {
    target_->type_keys(backspaces, text, enter);
    typed_ = true;
  }
}

void EditingInjector::pass_key(std::uint32_t native) {
  end_word();
  // A character goes the way the text before it went, so the two cannot overtake each
  // other; other keys (Enter, Backspace, the arrows, Tab) are typed.
  if (const char32_t c = target_->character_of(native); c != 0) {
    const std::u32string one(1, c);
    std::size_t none = 0;
    std::u32string_view rest = one;
    if (send(none, rest, true) && rest.empty())
      return;
  }
  target_->type_key(native);
  typed_ = true;
}

void EditingInjector::edit_word(std::size_t backspaces, std::u32string_view text) {
  if (!in_word_) {
    in_word_ = true;
    word_focus_ = target_->focus();
    shown_.clear();
    want_.clear();
  }
  want_.resize(want_.size() - std::min(backspaces, want_.size()));
  want_ += text;
  sync_word();
}

void EditingInjector::sync_word() {
  const auto [s, w] = std::ranges::mismatch(shown_, want_);
  const std::size_t shared = static_cast<std::size_t>(s - shown_.begin());
  std::size_t backspaces = shown_.size() - shared;
  std::u32string_view rest = std::u32string_view(want_).substr(shared);
  if (backspaces == 0 && rest.empty())
    return;
  // The word's first text replaces a selection, as the key that began it would have.
  const bool first = shown_.empty();
  if (!send(backspaces, rest, first)) {
    // Held back until it ends: its keys can be made ready while the user types it.
    target_->expect(want_);
    return;
  }
  shown_.resize(shared);
  shown_ += std::u32string_view(want_).substr(shared, want_.size() - shared - rest.size());
}

void EditingInjector::end_word() {
  if (!in_word_)
    return;
  in_word_ = false;
  if (shown_ == want_)
    return;
  // Typed into another window it would garble that one's text. A keyboard grab or a window
  // shown for a moment (a loaded desktop's) takes the focus only that long: the word waits
  // for it to come back, as a bus edit does.
  const auto deadline = std::chrono::steady_clock::now() + kFocusReturn;
  while (target_->focus() != word_focus_) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Said, so that a word missing from the application can be told from one it lost.
      TOVK_LOG_WARN(kTarget, "a word of {} letters was not typed: its window {:#x} lost the "
                             "focus to {:#x}",
                    want_.size(), word_focus_, target_->focus());
      return;
    }
    std::this_thread::sleep_for(kFocusPoll);
  }
  sync_word();
  const auto [s, w] = std::ranges::mismatch(shown_, want_);
  const std::size_t shared = static_cast<std::size_t>(s - shown_.begin());
  const std::size_t backspaces = shown_.size() - shared;
  const std::u32string_view rest = std::u32string_view(want_).substr(shared);
  if (backspaces == 0 && rest.empty())
    return;
  target_->type_keys(backspaces, rest, false);
  typed_ = true;
  shown_ = want_;
}

} // namespace tovk::host
