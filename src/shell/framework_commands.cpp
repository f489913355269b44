#include "shell/framework_commands.h"

#include <expected>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "shell/permissions.h"
#include "state/settings.h"
#include "support/json_read.h"
#include "support/store.h"

namespace tovk::shell {

namespace {

using Answer = std::expected<nlohmann::json, std::string>;
using Json = nlohmann::json;

struct Name {
  std::string_view group;
  std::string_view command;
};

Name split_name(std::string_view full) {
  const auto colon = full.find(':');
  return {full.substr(0, colon), full.substr(colon + 1)};
}

std::string not_available(std::string_view full) {
  return fmt::format("Command {} is not available", full);
}

// Any JSON value, as a store holds it.
json::Read<json::Value> read_any(const json::Value &v) {
  return v;
}

Answer done(std::expected<void, std::string> result) {
  if (!result)
    return std::unexpected(std::move(result.error()));
  return Json(nullptr);
}

template <class T> Answer value_of(std::expected<T, std::string> result) {
  if (!result)
    return std::unexpected(std::move(result.error()));
  return Json(*result);
}

Answer window_command(const FrameworkServices &services, std::string_view command,
                      const json::CommandArgs &args, const std::string &label,
                      std::string_view full) {
  host::WindowHost &windows = services.shell.windows;
  if (command == "hide")
    return done(windows.hide(label));
  if (command == "show")
    return done(windows.show(label));
  if (command == "minimize")
    return done(windows.minimize(label));
  if (command == "set_focus")
    return done(windows.focus(label));
  if (command == "start_dragging")
    return done(windows.start_dragging(label));
  if (command == "toggle_maximize")
    return done(windows.toggle_maximize(label));
  if (command == "close") {
    // The same path as the user's close: the program decides whether the window stays.
    const auto answer =
        handle_window_event(services.shell, {label, host::WindowEventKind::close_requested});
    if (answer.prevent)
      return Json(nullptr);
    return done(windows.destroy(label));
  }
  if (command == "is_visible")
    return value_of(windows.visibility(label));
  if (command == "is_maximized")
    return value_of(windows.is_maximized(label));
  if (command == "title")
    return value_of(windows.title(label));
  if (command == "set_theme") {
    auto theme = args.get_optional("theme", json::read_string);
    if (!theme)
      return std::unexpected(std::move(theme.error()));
    std::optional<host::WindowTheme> chosen;
    if (*theme == "dark")
      chosen = host::WindowTheme::dark;
    else if (*theme == "light")
      chosen = host::WindowTheme::light;
    else if (*theme)
      return std::unexpected(fmt::format("Unknown theme `{}`: expected light or dark", **theme));
    return done(windows.set_theme(label, chosen));
  }
  if (command == "scale_factor")
    return value_of(windows.scale_factor(label));
  if (command == "inner_size") {
    auto size = windows.inner_size(label);
    if (!size)
      return std::unexpected(std::move(size.error()));
    return Json{{"height", size->height}, {"width", size->width}};
  }
  if (command == "outer_position") {
    auto at = windows.outer_position(label);
    if (!at)
      return std::unexpected(std::move(at.error()));
    return Json{{"x", at->x}, {"y", at->y}};
  }
  return std::unexpected(not_available(full));
}

Answer autostart_command(host::LaunchAtLogin &entry, std::string_view command,
                         std::string_view full) {
  if (command == "is_enabled")
    return value_of(entry.is_enabled());
  if (command == "enable")
    return done(entry.enable());
  if (command == "disable")
    return done(entry.disable());
  return std::unexpected(not_available(full));
}

Answer clipboard_command(host::Clipboard &clipboard, std::string_view command,
                         const json::CommandArgs &args, std::string_view full) {
  if (command == "read_text")
    return value_of(clipboard.read_text());
  if (command == "write_text") {
    auto text = args.get("text", json::read_string);
    if (!text)
      return std::unexpected(std::move(text.error()));
    return done(clipboard.write_text(*text));
  }
  return std::unexpected(not_available(full));
}

Answer store_command(std::string_view command, const json::CommandArgs &args,
                     std::string_view full) {
  if (command != "get" && command != "set" && command != "save")
    return std::unexpected(not_available(full));
  auto name = args.get("store", json::read_string);
  if (!name)
    return std::unexpected(std::move(name.error()));
  // Read every argument before opening, so a bad call touches no file.
  std::string key;
  json::Value value;
  if (command != "save") {
    auto k = args.get("key", json::read_string);
    if (!k)
      return std::unexpected(std::move(k.error()));
    key = std::move(*k);
  }
  if (command == "set") {
    auto v = args.get("value", read_any);
    if (!v)
      return std::unexpected(std::move(v.error()));
    value = std::move(*v);
  }
  auto opened = store::open_store(*name);
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  store::Store &s = **opened;
  if (command == "get")
    return s.get(key).value_or(Json(nullptr));
  if (command == "set") {
    if (*name == SETTINGS_STORE && key == "groq_api_key") {
      // The key goes where a settings save puts it: never into the plain file while a
      // secret service keeps it.
      auto api_key = args.get("value", json::read_string);
      if (!api_key)
        return std::unexpected(std::move(api_key.error()));
      store_api_key(s, *api_key);
      return Json(nullptr);
    }
    s.set(key, std::move(value));
    return Json(nullptr);
  }
  return done(s.save());
}

Answer carry_out(const FrameworkServices &services, const host::CommandCall &call, Name name) {
  const std::string_view full = call.command;
  const json::CommandArgs args(full, call.args);
  if (name.group == "window")
    return window_command(services, name.command, args, call.window_label, full);
  if (name.group == "autostart" && services.launch_at_login)
    return autostart_command(*services.launch_at_login, name.command, full);
  if (name.group == "opener" && name.command == "open_url" && services.url_opener) {
    auto url = args.get("url", json::read_string);
    if (!url)
      return std::unexpected(std::move(url.error()));
    return done(services.url_opener->open_url(*url));
  }
  if (name.group == "clipboard" && services.clipboard)
    return clipboard_command(*services.clipboard, name.command, args, full);
  if (name.group == "notification" && name.command == "notify" && services.notifier) {
    auto title = args.get("title", json::read_string);
    if (!title)
      return std::unexpected(std::move(title.error()));
    auto body = args.get_optional("body", json::read_string);
    if (!body)
      return std::unexpected(std::move(body.error()));
    services.notifier->notify(*title, body->value_or(""));
    return Json(nullptr);
  }
  if (name.group == "store")
    return store_command(name.command, args, full);
  return std::unexpected(not_available(full));
}

} // namespace

bool is_framework_command(std::string_view command) {
  return command.find(':') != std::string_view::npos;
}

void answer_framework_command(const FrameworkServices &services, const host::CommandCall &call,
                              const host::CommandReply &reply) {
  const Name name = split_name(call.command);
  if (!framework_command_allowed(call.window_label, name.group, name.command)) {
    reply(std::unexpected(fmt::format("Command {}:{} not allowed on window {}", name.group,
                                      name.command, call.window_label)));
    return;
  }
  reply(carry_out(services, call, name));
}

} // namespace tovk::shell
