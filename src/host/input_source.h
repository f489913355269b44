#pragma once
// Whether the desktop's input source is the program's engine, from what the input method
// framework reports, and what typing should do about each report. The framework reports
// every change of its input source, including the ones it makes itself: a daemon that has
// just started picks a default source for the first window that takes the focus, which may
// land after the program asked for its own. Only a change after the framework showed the
// program's engine selected is the user's; before that, the program asks again.
// Not thread-safe: one owner (the engine's thread).
namespace tovk::host {

class InputSourceOwner {
public:
  enum class Action {
    none,
    select,        // ask the framework to make the program's engine its input source
    switched_away, // the user chose another source: typing is off
  };

  // Typing was switched on (the bar, the shortcut).
  Action typing_on() {
    on_ = true;
    confirmed_ = false;
    return connected_ ? Action::select : Action::none;
  }
  void typing_off() {
    on_ = false;
    confirmed_ = false;
  }
  // The engine is registered with a daemon (the first one, or one that restarted).
  Action registered() {
    connected_ = true;
    confirmed_ = false;
    return on_ ? Action::select : Action::none;
  }
  // The daemon went away; a new one starts with a source of its own.
  void lost() {
    connected_ = false;
    confirmed_ = false;
  }
  // The framework answered that the program's engine is its input source.
  void selected() { confirmed_ = on_; }
  // The framework's input source is now `ours` or another one.
  Action source_changed(bool ours) {
    if (ours) {
      confirmed_ = on_;
      return Action::none;
    }
    if (!on_ || !connected_)
      return Action::none;
    if (!confirmed_)
      return Action::select; // the daemon's own default, over the program's request
    on_ = false;
    confirmed_ = false;
    return Action::switched_away;
  }

  bool on() const { return on_; }

private:
  bool on_ = false;
  bool connected_ = false;
  bool confirmed_ = false; // the framework showed our engine selected since typing went on
};

} // namespace tovk::host
