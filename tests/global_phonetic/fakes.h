#pragma once
// Fakes of system-wide typing's desktop side: an injector that applies its batches to a
// text (the application's field) and records them, an application reached through the bus
// and through keystrokes the way a busy desktop behaves, and a hook that counts how many
// are installed at once.
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "host/system_typing.h"
#include "host/text_injector.h"

namespace tovk::global_phonetic::testing {

struct Batch {
  std::size_t backspaces = 0;
  std::string text;
  bool enter = false;
  bool operator==(const Batch &) const = default;
};

class RecordingInjector final : public host::KeystrokeInjector {
public:
  void inject(std::size_t backspaces, std::u32string_view text, bool enter) override {
    std::lock_guard lock(mutex_);
    batches_.push_back({backspaces, tovk::utf8::to_utf8(text), enter});
    for (std::size_t i = 0; i < backspaces && !field_.empty(); ++i)
      field_.pop_back();
    field_ += text;
    if (enter)
      field_ += U'\n';
  }
  // The key's symbol is its character here.
  void pass_key(std::uint32_t native) override {
    std::lock_guard lock(mutex_);
    batches_.push_back({0, tovk::utf8::to_utf8(std::u32string(1, char32_t(native))), false});
    field_.push_back(char32_t(native));
  }
  std::vector<Batch> batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    batches_.clear();
  }
  // What the application's field holds: the keys typed before plus every batch.
  std::string field() const {
    std::lock_guard lock(mutex_);
    return tovk::utf8::to_utf8(field_);
  }
  void type_user(std::string_view s) {
    std::lock_guard lock(mutex_);
    field_ += tovk::utf8::to_utf32(s);
  }

private:
  mutable std::mutex mutex_;
  std::vector<Batch> batches_;
  std::u32string field_;
};

// The application in front as traces of a loaded desktop show it, caret at the end of its
// field. A bus edit reads the caret when it arrives, so keystrokes typed before it that
// the application has not handled yet are overtaken (they land after it). Its answer can
// come too late although the application applies the edit. Each key the hook grabs can
// leave the text unfocused for a moment. Keys the hook passes are handled in turn with the
// typed ones. Its Backspace takes back only the last part of a sign that decomposes, as
// GTK's does (ো leaves ে, য় leaves য).
class FakeApplication final : public host::TextTarget {
public:
  struct Script {
    int unfocused = 0;   // the next this many edits find the text unfocused
    int late = 0;        // the next this many edits answer too late, though applied
    bool bus = true;     // whether the text is on the bus at all
    bool slow = false;   // keys typed are still unhandled when a wait for them runs out
    int unavailable = 0; // the next this many edits find no text on the bus
    int away = 0;        // the next this many looks at the focus find another window there
  };

  Edit replace(std::size_t erase, std::u32string_view text, bool) override {
    std::lock_guard lock(mutex_);
    ++edits_;
    if (!script_.bus)
      return Edit::unavailable;
    if (script_.unavailable > 0) {
      --script_.unavailable;
      return Edit::unavailable;
    }
    if (script_.unfocused > 0) {
      --script_.unfocused;
      return Edit::unfocused;
    }
    field_.resize(field_.size() - std::min(erase, field_.size()));
    field_ += text;
    handle_keys(); // the keys queued before come in after the edit
    if (script_.late > 0) {
      --script_.late;
      return Edit::failed;
    }
    return Edit::sent;
  }
  void type_keys(std::size_t backspaces, std::u32string_view text, bool enter) override {
    std::lock_guard lock(mutex_);
    std::u32string keys(backspaces, U'\b');
    keys += text;
    if (enter)
      keys.push_back(U'\n');
    keys_ += keys;
    typed_ += keys;
  }
  void type_key(std::uint32_t native) override { // its symbol is its character here
    std::lock_guard lock(mutex_);
    keys_.push_back(char32_t(native));
    typed_.push_back(char32_t(native));
  }
  std::uint64_t focus() override {
    std::lock_guard lock(mutex_);
    if (script_.away > 0) {
      --script_.away;
      return focus_ + 1;
    }
    return focus_;
  }
  char32_t character_of(std::uint32_t native) override {
    return native >= 0x20 ? char32_t(native) : 0;
  }
  bool wait_typed() override {
    std::lock_guard lock(mutex_);
    if (script_.slow)
      return keys_.empty();
    handle_keys();
    return true;
  }

  // A key the user typed that reached the application (the hook passed it).
  void user_key(char32_t c) {
    std::lock_guard lock(mutex_);
    keys_.push_back(c);
  }
  Script &script() { return script_; }
  // Moves the keyboard focus to another window of the same field.
  void set_focus(std::uint64_t window) { focus_ = window; }
  // Every key typed, in order (Backspace as \b, Enter as \n).
  std::string typed() {
    std::lock_guard lock(mutex_);
    return tovk::utf8::to_utf8(typed_);
  }
  int edits() const { return edits_; }
  // The field once the application has handled every key.
  std::string field() {
    std::lock_guard lock(mutex_);
    handle_keys();
    return tovk::utf8::to_utf8(field_);
  }

private:
  void handle_keys() {
    for (char32_t c : keys_) {
      if (c != U'\b') {
        field_.push_back(c);
        continue;
      }
      if (field_.empty())
        continue;
      const char32_t last = field_.back();
      field_.pop_back();
      if (last == U'\u09CB' || last == U'\u09CC')
        field_.push_back(U'\u09C7');
      else if (last == U'\u09DF')
        field_.push_back(U'\u09AF');
      else if (last == U'\u09DC')
        field_.push_back(U'\u09A1');
      else if (last == U'\u09DD')
        field_.push_back(U'\u09A2');
    }
    keys_.clear();
  }

  std::mutex mutex_;
  Script script_;
  int edits_ = 0;
  std::u32string field_;
  std::u32string keys_; // typed and passed keys the application has not handled yet
  std::u32string typed_;
  std::uint64_t focus_ = 1;
};

// Counts live hooks and the most ever alive at once.
struct HookCounter {
  std::atomic<int> alive{0};
  std::atomic<int> most{0};
  std::atomic<int> installs{0};
};

class CountingHook final : public host::TypingHook {
public:
  explicit CountingHook(HookCounter &counter) : counter_(counter) {
    const int now = ++counter_.alive;
    int seen = counter_.most.load();
    while (now > seen && !counter_.most.compare_exchange_weak(seen, now)) {
    }
    ++counter_.installs;
  }
  ~CountingHook() override { --counter_.alive; }

private:
  HookCounter &counter_;
};

} // namespace tovk::global_phonetic::testing
