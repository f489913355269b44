#pragma once
// One running program per user and display: the name of the single-instance lock, and the
// hand-over of later launches to the event loop, which may not exist yet when the claim
// is made (the claim comes first at start-up, before any window).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/event_loop.h"
#include "host/single_instance.h"

namespace tovk::shell {

inline constexpr std::string_view APP_ID = "com.tovk.app";

// The lock's name: APP_ID, followed for an X display by "-" and the display name with
// every byte other than an ASCII letter, digit, '.' or '_' written as '_' (":0" gives
// "com.tovk.app-_0"), so each desktop session has its own instance. Pure.
std::string instance_id(std::optional<std::string_view> display);

// Delivers later launches on the loop thread. Launches that arrive before `attach` wait
// and are delivered, once each, when it is called; after `detach` they are dropped.
// Any thread.
class SecondLaunchRelay {
public:
  SecondLaunchRelay();
  // What the single-instance claim calls; may outlive the relay.
  host::SecondLaunchHandler handler() const;
  // `on_loop` runs on `loop`'s thread for every launch; both must outlive detach().
  void attach(host::EventLoop &loop, std::function<void(host::LaunchRequest)> on_loop);
  void detach();

  struct State;

private:
  std::shared_ptr<State> state_;
};

} // namespace tovk::shell
