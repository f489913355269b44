#pragma once
// Key hooks in memory: each run() blocks its thread until stop(), like a real hook; the
// test sends key events to the hook that is running, on the test's thread. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/single_key_hook.h"

namespace tovk::fakes {

class FakeKeyHooks {
public:
  FakeKeyHooks();
  host::SingleKeyHookFactory factory();
  // The next run() fails with `error` instead of installing.
  void fail_next_install(std::string error);
  // The next make fails with `error`.
  void fail_next_make(std::string error);
  // Waits (at most `limit`) until exactly `count` hooks are installed; false on timeout.
  bool wait_installed(std::size_t count,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // Keys of the hooks installed now.
  std::vector<std::string> installed() const;
  // Every hook made, in order, by key.
  std::vector<std::string> made() const;
  // Sends `event` to the installed hook; none when no hook is installed.
  std::optional<host::HookVerdict> send(const host::HookedKeyEvent &event);

  struct State;

private:
  std::shared_ptr<State> state_;
};

} // namespace tovk::fakes
