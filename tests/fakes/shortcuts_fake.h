#pragma once
// Global shortcuts in memory: records grabs and releases, refuses keys marked as taken
// (as the system would) or everything after fail_next, and lets a test press a grabbed
// shortcut. Thread-safe; `press` calls the handler on the caller's thread.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/shortcuts.h"

namespace tovk::fakes {

class FakeShortcuts final : public host::GlobalShortcuts {
public:
  // A later grab of this shortcut answers the "taken by another program" error.
  void mark_taken(const host::Accelerator &accelerator);
  // The next grab fails with `error`, whatever its key.
  void fail_next(std::string error);
  // The shortcuts grabbed now, in describe_accelerator form.
  std::vector<std::string> active() const;
  // Every grab and release in order: "grab Alt+KeyR", "release Alt+KeyR", "refuse ...".
  std::vector<std::string> log() const;
  // Sends a press (and a release when `release` and releases are reported) to a grabbed
  // shortcut; false when it is not grabbed.
  bool press(const host::Accelerator &accelerator, bool release = true);
  // As a back-end that sees presses only (RegisterHotKey).
  void set_reports_releases(bool reports);
  bool reports_releases() const override;

protected:
  std::expected<std::unique_ptr<host::ShortcutGrab>, std::string>
  do_grab(const host::Accelerator &accelerator, host::ShortcutHandler on_event) override;

private:
  struct State;
  std::shared_ptr<State> state_ = make_state();
  static std::shared_ptr<State> make_state();
};

} // namespace tovk::fakes
