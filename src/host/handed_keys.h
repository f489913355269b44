#pragma once
// Keys an input method engine handed back to the application, each of which will make the
// application reset the engine as it takes effect (a text view does on a line break, a
// deleted letter or a caret move). Such a reset is the key's, not the user's: the word shown
// since goes on. Each key's mark belongs to its own reset: two keys handed back in one lag
// are two resets to come, and a key that causes none (Escape, Control+S) leaves no mark for a
// click to be taken for. Not thread-safe: one owner (the engine's thread).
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
      marks_.push_back(now);
  }

  // The application reset the engine: whether that is a handed key's own reset (its mark is
  // used up then) rather than the user's.
  bool reset_is_keys(Clock::time_point now) {
    while (!marks_.empty() && now - marks_.front() >= kLimit)
      marks_.pop_front();
    if (marks_.empty())
      return false;
    marks_.pop_front();
    return true;
  }

  // Another application (or none) has the keys: no reset of the keys handed back is to come.
  void clear() { marks_.clear(); }

private:
  std::deque<Clock::time_point> marks_;
};

} // namespace tovk::host
