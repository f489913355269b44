#pragma once
// One running instance per user. The first launch holds a lock for its lifetime and
// listens; a later launch hands its arguments to the first and should then exit 0 without
// building any window.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovk::host {

struct LaunchRequest {
  std::vector<std::string> args; // the second launch's command line, program first
  std::string cwd;               // its working folder
  bool operator==(const LaunchRequest &) const = default;
};

// The message one launch sends to the other: one line of compact JSON
// {"args":[...],"cwd":"..."}, then "\n". Pure.
std::string encode_launch_request(const LaunchRequest &request);
// Errors: "Malformed launch message." for anything that is not that form.
std::expected<LaunchRequest, std::string> decode_launch_request(std::string_view line);

// The largest launch message accepted, in bytes.
inline constexpr std::size_t kMaxLaunchMessage = 64 * 1024;

// Held by the first instance: releases the lock and stops listening when dropped.
class InstanceGuard {
public:
  virtual ~InstanceGuard() = default;
  // The instance is ending: from now on a later launch is not handed over (nothing would
  // answer it) but waits, a bounded time, until the lock is free and then starts on its
  // own. Any thread.
  virtual void closing() {}
};

using SecondLaunchHandler = std::function<void(LaunchRequest)>;

class SingleInstance {
public:
  virtual ~SingleInstance() = default;

  // The first launch gets a guard, and `on_second_launch` is then called (on a thread of
  // the back-end: hop to the loop yourself) for every later launch. A later launch gets
  // none after the first instance has received `self`: it should exit with code 0. While
  // the first instance is closing, the claim waits for it to end and then takes the lock.
  // Error: the platform's text (no private folder for the lock, the first instance
  // holds the lock but does not answer or does not end, ...).
  std::expected<std::unique_ptr<InstanceGuard>, std::string>
  claim(const LaunchRequest &self, SecondLaunchHandler on_second_launch) {
    if (!on_second_launch)
      return std::unexpected(std::string("A single-instance claim needs a handler."));
    return do_claim(self, std::move(on_second_launch));
  }

protected:
  virtual std::expected<std::unique_ptr<InstanceGuard>, std::string>
  do_claim(const LaunchRequest &self, SecondLaunchHandler on_second_launch) = 0;
};

} // namespace tovk::host
