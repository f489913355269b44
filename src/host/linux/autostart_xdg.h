#pragma once
// Launch at login on freedesktop desktops: an autostart entry
// $XDG_CONFIG_HOME/autostart/com.tovk.app.desktop (XDG_CONFIG_HOME defaults to
// ~/.config). The helpers are pure, for the tests.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/autostart.h"

namespace tovk::host::linux_host {

// The entry's path from the two variables' values (none: unset); only absolute values
// count. Error "Could not find the home folder." when neither gives an absolute path.
std::expected<std::filesystem::path, std::string>
autostart_entry_path(std::optional<std::string_view> xdg_config_home,
                     std::optional<std::string_view> home);

// One argument quoted for an Exec line, then escaped for a desktop-entry string.
std::string quote_exec_argument(std::string_view argument);

// The whole entry: starts `executable` with `args`, shown with the image file `icon`
// (none when empty).
std::string autostart_entry_text(const std::filesystem::path &executable,
                                 const std::vector<std::string> &args,
                                 const std::filesystem::path &icon = {});

// Whether an entry's text leaves it switched on: not Hidden=true and not
// X-GNOME-Autostart-enabled=false in its [Desktop Entry] group.
bool autostart_entry_enabled(std::string_view text);

// The entry for `executable` at `entry`; for tests and the factory.
std::unique_ptr<LaunchAtLogin> make_xdg_launch_at_login(std::filesystem::path entry,
                                                        std::filesystem::path executable);

} // namespace tovk::host::linux_host
