#pragma once
// The engine's commits in flight to the client with the focus. A key handed back to the
// client, answered "not handled" or forwarded, can take effect after text committed later:
// GTK 4's input module waits for the answer by running the application's loop, which takes
// in the keys already queued, and their text lands first; GTK 3's puts a forwarded key at the
// back of the application's queue, behind keys still waiting there. Text committed after
// such a key is held until the client's text shows the key took effect (or a while has
// passed). A client that does not report its text keeps its toolkit's order. Loop thread.
#include <chrono>
#include <functional>
#include <string>

#include <ibus.h>

#include "host/committed_text.h"
#include "host/handed_keys.h"

namespace tovk::host::linux_host {

class IbusLoop;

class IbusCommits {
public:
  // `send`: commits text to the client with the focus.
  IbusCommits(IbusLoop &loop, std::function<void(const std::u32string &)> send)
      : loop_(loop), send_(std::move(send)) {}

  // Sends `text` now, or holds it behind a key handed back that has not taken effect yet.
  void commit(std::u32string text);

  // A key was handed back to the client.
  void handed_back(guint keyval, guint state);

  // Whether the client in focus reports its text. One that does not (the browser, X
  // terminals through the daemon's XIM bridge) resets the engine for no key handed back:
  // only the user's click or focus does. (Qt reports, resets for no key either, and
  // reports the preedit it commits at a click before the click's reset.)
  void client_reports(bool reports) { client_reports_ = reports; }

  // A key came from the client: text held is counted from its last key.
  void key_came();

  // The client reported the text before its caret.
  void client_text(std::u32string before);

  // The client reset the engine: whether that is the reset of a key handed back.
  bool reset_is_keys() { return handed_keys_.reset_is_keys(std::chrono::steady_clock::now()); }

  // What is held goes out now.
  void release();

  // Text committed from here is held until release(): a word in doubt goes ahead of it.
  void hold() { held_ = true; }
  // Sends `text` now, ahead of anything held.
  void commit_ahead(std::u32string text);

  // Another client has the focus, or none: what is held goes out to the one that had it.
  void focus_changed();

private:
  // A key handed back has not taken effect yet: text committed since is held, and the
  // timer that gives it out at the latest runs.
  bool holding() const { return timer_ != 0 || held_; }
  void arm_timer();

  IbusLoop &loop_;
  std::function<void(const std::u32string &)> send_;
  CommittedText client_text_;
  HandedKeys handed_keys_;
  std::chrono::steady_clock::time_point unapplied_since_;
  std::u32string withheld_;
  guint timer_ = 0;
  bool held_ = false;
  bool client_reports_ = false;
};

} // namespace tovk::host::linux_host
