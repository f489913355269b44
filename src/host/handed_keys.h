#pragma once
// Keys an input method engine handed back to the application, each of which will make the
// application reset the engine as it takes effect (a text view does on a line break, a
// deleted letter or a caret move). Such a reset is the key's, not the user's: the word shown
// since goes on. Each key's mark belongs to its own reset: two keys handed back in one lag
// are two resets to come, and a key that causes none (Escape, Control+S) leaves no mark for a
// click to be taken for. A key whose effect the application's text shows has had its reset:
// a text view resets before it applies the key, so a later reset is another's. Not
// thread-safe: one owner (the engine's thread).
#include <chrono>
#include <deque>

namespace tovk::host {

class HandedKeys {
public:
  using Clock = std::chrono::steady_clock;
  // A reset this long after its key is no longer taken for the key's.
  static constexpr auto kLimit = std::chrono::seconds(2);

  // A key was handed back; `resets`: it makes the application reset the engine.
  void handed(bool resets, Clock::time_point now) {
    if (resets)
      marks_.push_back({now, false});
  }

  // The application reset the engine: whether that is a handed key's own reset (its mark is
  // used up then) rather than the user's.
  bool reset_is_keys(Clock::time_point now) {
    while (!marks_.empty() && now - marks_.front().at >= kLimit)
      marks_.pop_front();
    for (Mark &m : marks_) {
      if (!m.reset) {
        m.reset = true;
        return true;
      }
    }
    return false;
  }

  // The application's text shows that a key handed back took effect: the oldest, whose
  // reset came before it or does not come.
  void took_effect() {
    if (!marks_.empty())
      marks_.pop_front();
  }

  // Another application (or none) has the keys: no reset of the keys handed back is to come.
  void clear() { marks_.clear(); }

private:
  struct Mark {
    Clock::time_point at;
    bool reset; // its reset came
  };
  std::deque<Mark> marks_;
};

} // namespace tovk::host
