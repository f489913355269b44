#include "host/linux/autostart_xdg.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "host/linux/app_icon.h"
#include "host/platform.h"
#include "base/atomic_file.h"
#include "support/text.h"

namespace tovk::host::linux_host {

namespace {

std::optional<std::string_view> env(const char *name) {
  const char *value = std::getenv(name);
  return value ? std::optional<std::string_view>(value) : std::nullopt;
}

class XdgLaunchAtLogin final : public LaunchAtLogin {
public:
  XdgLaunchAtLogin(std::filesystem::path entry, std::filesystem::path executable)
      : entry_(std::move(entry)), executable_(std::move(executable)) {}

protected:
  std::expected<bool, std::string> do_is_enabled() override {
    std::lock_guard lock(mutex_);
    auto text = files::read_file_if_exists(entry_);
    if (!text)
      return std::unexpected(text.error());
    return text->has_value() && autostart_entry_enabled(**text);
  }

  std::expected<void, std::string> do_enable() override {
    std::lock_guard lock(mutex_);
    if (executable_.empty())
      return std::unexpected(std::string("Could not find this program's executable."));
    // The program's own icon, from its icon folder (written there if missing).
    std::filesystem::path icon;
    auto icons = app_icon_theme_dir();
    if (icons && install_icon_theme(*icons))
      icon = *icons / "hicolor" / "256x256" / "apps" / (std::string(kAppIconName) + ".png");
    return files::write_file_atomically(
        entry_, autostart_entry_text(executable_, {std::string(kSilentArgument)}, icon));
  }

  std::expected<void, std::string> do_disable() override {
    std::lock_guard lock(mutex_);
    std::error_code error;
    std::filesystem::remove(entry_, error);
    if (error)
      return std::unexpected(
          fmt::format("Could not remove {}: {}", entry_.string(), error.message()));
    return {};
  }

private:
  std::mutex mutex_;
  std::filesystem::path entry_;
  std::filesystem::path executable_;
};

} // namespace

std::expected<std::filesystem::path, std::string>
autostart_entry_path(std::optional<std::string_view> xdg_config_home,
                     std::optional<std::string_view> home) {
  std::filesystem::path base;
  if (xdg_config_home && std::filesystem::path(*xdg_config_home).is_absolute())
    base = std::filesystem::path(*xdg_config_home);
  else if (home && std::filesystem::path(*home).is_absolute())
    base = std::filesystem::path(*home) / ".config";
  else
    return std::unexpected(std::string("Could not find the home folder."));
  return base / "autostart" / "com.tovk.app.desktop";
}

std::string quote_exec_argument(std::string_view argument) {
  // Exec quoting: reserved characters need double quotes, inside which " ` $ \ take a
  // backslash; % is doubled everywhere. The line is then a string value, whose own
  // escapes double every backslash again and spell out line breaks.
  bool needs_quotes = argument.empty();
  for (char c : argument)
    if (std::string_view(" \t\n\"'\\><~|&;$*?#()`").find(c) != std::string_view::npos)
      needs_quotes = true;
  std::string exec;
  if (needs_quotes)
    exec += '"';
  for (char c : argument) {
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\'))
      exec += '\\';
    if (c == '%')
      exec += '%';
    exec += c;
  }
  if (needs_quotes)
    exec += '"';
  std::string out;
  for (char c : exec) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string autostart_entry_text(const std::filesystem::path &executable,
                                 const std::vector<std::string> &args,
                                 const std::filesystem::path &icon) {
  std::string exec = quote_exec_argument(executable.string());
  for (const std::string &arg : args)
    exec += ' ' + quote_exec_argument(arg);
  const std::string icon_line = icon.empty() || icon.string().find('\n') != std::string::npos
                                    ? std::string()
                                    : "Icon=" + icon.string() + "\n";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=Tovra\n"
         "Comment=Writing assistant for Bangla and English\n"
         "Exec=" +
         exec +
         "\n"
         "Terminal=false\n" +
         icon_line + "X-GNOME-Autostart-enabled=true\n";
}

bool autostart_entry_enabled(std::string_view text) {
  bool in_entry = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text::trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.starts_with('[')) {
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry)
      continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
      continue;
    const std::string_view key = text::trim(line.substr(0, eq));
    const std::string_view value = text::trim(line.substr(eq + 1));
    if ((key == "Hidden" && value == "true") ||
        (key == "X-GNOME-Autostart-enabled" && value == "false"))
      return false;
  }
  return true;
}

std::unique_ptr<LaunchAtLogin> make_xdg_launch_at_login(std::filesystem::path entry,
                                                        std::filesystem::path executable) {
  return std::make_unique<XdgLaunchAtLogin>(std::move(entry), std::move(executable));
}

} // namespace tovk::host::linux_host

namespace tovk::host {

namespace {

// Reports the error at first use instead of failing start-up over it.
class UnavailableLaunchAtLogin final : public LaunchAtLogin {
public:
  explicit UnavailableLaunchAtLogin(std::string error) : error_(std::move(error)) {}

protected:
  std::expected<bool, std::string> do_is_enabled() override { return std::unexpected(error_); }
  std::expected<void, std::string> do_enable() override { return std::unexpected(error_); }
  std::expected<void, std::string> do_disable() override { return std::unexpected(error_); }

private:
  std::string error_;
};

} // namespace

std::unique_ptr<LaunchAtLogin> make_platform_launch_at_login() {
  auto entry =
      linux_host::autostart_entry_path(linux_host::env("XDG_CONFIG_HOME"), linux_host::env("HOME"));
  if (!entry)
    return std::make_unique<UnavailableLaunchAtLogin>(entry.error());
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return linux_host::make_xdg_launch_at_login(std::move(*entry),
                                              error ? std::filesystem::path() : executable);
}

} // namespace tovk::host
