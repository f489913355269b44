#pragma once
// Synthetic keyboards that write every key event into one shared log, with scripted
// failures. A keyboard dropped while holding keys releases them, as the real ones do.
// Thread-safe.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/synthetic_keyboard.h"

namespace tovk::fakes {

// "control", "alt", "shift", "c", "v".
std::string key_name(host::Key key);
// "backspace", "delete", "enter", "tab", "escape", "left", "right".
std::string edit_key_name(host::EditKey key);

// The shared record of every keyboard a factory made.
class KeyEventLog {
public:
  // Entries read "press control", "click v", "release shift", "type {text}",
  // "tap backspace", "create", "drop"; a drop's releases of held keys read
  // "release control".
  std::vector<std::string> entries() const;
  void clear();
  std::size_t keyboards_created() const;
  // The next attempt of `entry` (e.g. "click v") fails with `error`; a failed
  // operation is logged with " failed" appended and changes no key state.
  void fail(std::string entry, std::string error);
  // The factory answers `error` instead of a keyboard (none: succeed again).
  void fail_creation(std::optional<std::string> error);
  // Called with every entry that succeeded, after it was logged and outside the log's
  // lock (a test plays the application's answer to a key here).
  void on_entry(std::function<void(const std::string &)> observer);

  // Used by the keyboards: logs `entry`, or its scripted failure.
  std::expected<void, std::string> record(std::string entry);
  // Logs "create", or answers the scripted creation error.
  std::expected<void, std::string> record_creation();
  // Logs a dropped keyboard's releases of `held` keys, then "drop".
  void record_drop(const std::set<host::Key> &held);

private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
  std::map<std::string, std::string> failures_;
  std::optional<std::string> creation_error_;
  std::function<void(const std::string &)> observer_;
  std::size_t created_ = 0;
};

class FakeKeyboard final : public host::SyntheticKeyboard {
public:
  explicit FakeKeyboard(std::shared_ptr<KeyEventLog> log) : log_(std::move(log)) {}
  ~FakeKeyboard() override;

protected:
  std::expected<void, std::string> do_press(host::Key key) override;
  std::expected<void, std::string> do_release(host::Key key) override;
  std::expected<void, std::string> do_click(host::Key key) override;
  std::expected<void, std::string> do_type_text(std::u32string_view text) override;
  std::expected<void, std::string> do_tap(host::EditKey key) override;

private:
  std::shared_ptr<KeyEventLog> log_;
  std::set<host::Key> held_;
};

// The factory to hand to the code under test; its keyboards log into `log`.
host::SyntheticKeyboardFactory keyboard_factory(std::shared_ptr<KeyEventLog> log);

} // namespace tovk::fakes
