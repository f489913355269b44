#pragma once
// The order of system-wide typing's work on the application in front, apart from the
// desktop that carries it out: where the focused application edits its text through the
// accessibility bus, the text before the caret is replaced there; elsewhere text is typed
// as keystrokes. Relay thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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
  // Replaces the `erase` code points before the caret with `text`, caret after it. With
  // nothing to erase and `over_selection`, the text replaces the selection, if any.
  virtual Edit replace(std::size_t erase, std::u32string_view text, bool over_selection) = 0;
  // Types keystrokes: Backspaces, the text, then Enter when asked.
  virtual void type_keys(std::size_t backspaces, std::u32string_view text, bool enter) = 0;
  // Types a key the user pressed (HookKeyPress::native).
  virtual void type_key(std::uint32_t native) = 0;
  // Returns once the application has handled the keys typed before (bounded): false when
  // that was not seen in time, and an edit now could land before them.
  virtual bool wait_typed() = 0;
  // Names the window that has the keyboard focus now (0: none or unknown).
  virtual std::uint64_t focus() = 0;
  // The character a key types (HookKeyPress::native), 0 for a key that is no character.
  virtual char32_t character_of(std::uint32_t native) = 0;
  // Text likely to be typed as keys soon (a word held back): the target may get its keys
  // ready meanwhile. Types nothing.
  virtual void expect(std::u32string_view text) { (void)text; }
};

// Each change goes through the bus where the focused text takes it; a text that lost the
// focus for a moment is waited for. An edit that was sent is never typed again, and a
// later bus edit waits until the application has the keys typed before it.
//
// Where the bus cannot reach (a terminal, a toolkit without editable accessible text), a
// word is not typed and corrected key by key: a toolkit's Backspace may take back only part
// of a Bangla sign, and a terminal has no text to correct. The word is held back and typed
// once, whole, when it ends, into the window it was begun in; what the bus took of it
// before it became unreachable is corrected there first.
class EditingInjector final : public KeystrokeInjector {
public:
  explicit EditingInjector(std::unique_ptr<TextTarget> target) : target_(std::move(target)) {}
  void inject(std::size_t backspaces, std::u32string_view text, bool enter) override;
  void pass_key(std::uint32_t native) override;
  void edit_word(std::size_t backspaces, std::u32string_view text) override;
  void end_word() override;

private:
  // Sends a change through the bus; false when nothing reached it.
  bool send(std::size_t &backspaces, std::u32string_view &text, bool over_selection);
  // Brings the application's copy of the word (shown_) up to want_ through the bus.
  void sync_word();

  std::unique_ptr<TextTarget> target_;
  bool typed_ = false; // keys typed since the last bus edit
  bool in_word_ = false;
  std::uint64_t word_focus_ = 0;
  std::u32string shown_; // the word as the application holds it
  std::u32string want_;  // the word as it should read
};

} // namespace tovk::host
