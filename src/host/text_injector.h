#pragma once
// The order of system-wide typing's work on the application in front, apart from the
// desktop that carries it out: where the focused application edits its text through the
// accessibility bus, the text before the caret is replaced there; elsewhere the change is
// typed as keystrokes. Relay thread.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

#include "host/system_typing.h"

namespace tovk::host {

// The focused application's text as the desktop reaches it.
class TextTarget {
public:
  enum class Edit {
    sent,        // the application has the edit, or will apply it: it was sent
    unfocused,   // its text is there but has not the focus at this moment; nothing sent
    unavailable, // no editable text of the focused application on the bus; nothing sent
    failed,      // sent, but its answer did not come in time (the application applies it)
    erased_only, // the characters were erased but the application refused the text
  };
  virtual ~TextTarget() = default;
  // Replaces the `erase` code points before the caret with `text`, caret after it.
  virtual Edit replace(std::size_t erase, std::u32string_view text) = 0;
  // Types keystrokes: Backspaces, the text, then Enter when asked.
  virtual void type_keys(std::size_t backspaces, std::u32string_view text, bool enter) = 0;
  // Types a key the user pressed (HookKeyPress::native).
  virtual void type_key(std::uint32_t native) = 0;
  // Returns once the application has handled the keys typed before (bounded).
  virtual void wait_typed() = 0;
};

// Each change goes through the bus where the focused text takes it; a text that lost the
// focus for a moment is waited for. An edit that was sent is never typed again. Keys are
// typed only where the bus cannot reach, and a later bus edit waits until the application
// has them.
class EditingInjector final : public KeystrokeInjector {
public:
  explicit EditingInjector(std::unique_ptr<TextTarget> target) : target_(std::move(target)) {}
  void inject(std::size_t backspaces, std::u32string_view text, bool enter) override;
  void pass_key(std::uint32_t native) override;

private:
  std::unique_ptr<TextTarget> target_;
  bool typed_ = false; // keys typed since the last bus edit
};

} // namespace tovk::host
