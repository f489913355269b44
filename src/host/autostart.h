#pragma once
// Launch at login: an entry that starts this program with "--silently" when the user
// logs in. Any thread; calls are serialised by the back-end.
#include <expected>
#include <string>

namespace tovk::host {

inline constexpr std::string_view kSilentArgument = "--silently";

class LaunchAtLogin {
public:
  virtual ~LaunchAtLogin() = default;

  // Whether the entry is present and switched on; the platform's text when it cannot be
  // read.
  std::expected<bool, std::string> is_enabled() { return do_is_enabled(); }
  // Creates the entry (or switches it on), for the running executable.
  std::expected<void, std::string> enable() { return do_enable(); }
  // Removes the entry; removing an absent entry is a success.
  std::expected<void, std::string> disable() { return do_disable(); }

protected:
  virtual std::expected<bool, std::string> do_is_enabled() = 0;
  virtual std::expected<void, std::string> do_enable() = 0;
  virtual std::expected<void, std::string> do_disable() = 0;
};

} // namespace tovk::host
