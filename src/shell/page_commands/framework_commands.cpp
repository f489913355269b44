// The framework's own commands, named "<group>:<command>", all on the calling window or with
// the arguments shown (camelCase keys):
//   window:hide, window:show, window:minimize, window:set_focus   -> null
//   window:close             the window's close request, as the user's close -> null
//   window:start_dragging    moves the window with the pointer     -> null
//   window:toggle_maximize                                         -> null
//   window:set_theme {theme: "light" | "dark" | null}  the native parts' scheme -> null
//   window:is_visible, window:is_maximized -> bool; window:title -> text;
//   window:scale_factor -> number;
//   window:inner_size -> {"width","height"}; window:outer_position -> {"x","y"}
//                            (physical pixels)
//   autostart:is_enabled -> bool; autostart:enable, autostart:disable -> null
//                            (the launch-at-login entry, started with "--silently")
//   opener:open_url {url}    http and https addresses only          -> null
//   clipboard:read_text -> text; clipboard:write_text {text} -> null
//   notification:notify {title, body?}                              -> null
//   store:get {store, key} -> the value or null; store:set {store, key, value} -> null;
//   store:save {store} -> null   (a plain file name of the program's key-value stores, any case;
//                            "settings.json" is the settings record: store:set changes one
//                            member and saves it as a settings save does)
// A platform service the program could not make answers "Command {name} is not available".
#include <fmt/format.h>

#include "shell/command_row.h"
#include "shell/page_commands/rows.h"
#include "shell/windows.h"
#include "state/settings.h"
#include "state/settings_save.h"
#include "support/store.h"

namespace tovk::page_commands {

namespace {

using command::answer;
using command::arg;
using command::optional_arg;
using command::Request;
using command::window_label;
using command::windows;
using host::AnswerValue;

// The platform service `member` points at, or "not available" when the program has none.
template <auto member>
constexpr auto platform = [](const Request &r)
    -> json::Read<std::reference_wrapper<
        std::remove_pointer_t<std::remove_cvref_t<decltype(r.services.*member)>>>> {
  auto *service = r.services.*member;
  if (service == nullptr)
    return std::unexpected(fmt::format("Command {} is not available", r.call.command));
  return std::ref(*service);
};

constexpr auto clipboard =
    [](const Request &r) -> json::Read<std::reference_wrapper<host::Clipboard>> {
  if (r.services.ai.clipboard == nullptr)
    return std::unexpected(fmt::format("Command {} is not available", r.call.command));
  return std::ref(*r.services.ai.clipboard);
};

// Any JSON value, as a store holds it.
json::Read<json::Value> read_any(const json::Value &v) {
  return v;
}

// The same path as the user's close: the program decides whether the window stays.
std::expected<void, std::string> close_window(shell::ShellServices &app, std::string_view label) {
  const auto answer =
      handle_window_event(app, {std::string(label), host::WindowEventKind::close_requested});
  if (answer.prevent)
    return {};
  return app.windows.destroy(label);
}

std::expected<void, std::string> set_theme(host::WindowHost &windows, std::string_view label,
                                           const std::optional<std::string> &theme) {
  std::optional<host::WindowTheme> chosen;
  if (theme == "dark")
    chosen = host::WindowTheme::dark;
  else if (theme == "light")
    chosen = host::WindowTheme::light;
  else if (theme)
    return std::unexpected(fmt::format("Unknown theme `{}`: expected light or dark", *theme));
  return windows.set_theme(label, chosen);
}

std::expected<AnswerValue, std::string> inner_size(host::WindowHost &windows,
                                                   std::string_view label) {
  auto size = windows.inner_size(label);
  if (!size)
    return std::unexpected(std::move(size.error()));
  return AnswerValue{{"height", size->height}, {"width", size->width}};
}

std::expected<AnswerValue, std::string> outer_position(host::WindowHost &windows,
                                                       std::string_view label) {
  auto at = windows.outer_position(label);
  if (!at)
    return std::unexpected(std::move(at.error()));
  return AnswerValue{{"x", at->x}, {"y", at->y}};
}

void notify(host::Notifier &notifier, const std::string &title,
            const std::optional<std::string> &body) {
  notifier.notify(title, body.value_or(""));
}

std::expected<json::Value, std::string> store_get(const std::string &name, const std::string &key) {
  auto opened = store::open_store(name);
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  return (*opened)->get(key).value_or(json::Value(nullptr));
}

// Every argument is read before the store opens, so a bad call touches no file. The settings
// file is written only as its record.
std::expected<void, std::string> store_set(const shell::ShellServices &app, const std::string &name,
                                           const std::string &key, const json::Value &value) {
  auto opened = store::open_store(name);
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  store::Store &s = **opened;
  // Compared as the store compares names: "Settings.json" is the settings file too.
  if (s.name() != store::store_name(app.settings_store).value_or("")) {
    s.set(key, value);
    return {};
  }
  auto changed = with_setting(load_settings_from(s), key, value);
  if (!changed)
    return std::unexpected(json::CommandArgs("store:set", value).wrap("value", changed.error()));
  return save_settings(app, std::move(*changed));
}

std::expected<void, std::string> store_save(const std::string &name) {
  auto opened = store::open_store(name);
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  return (*opened)->save();
}

constexpr auto kInline = CommandRun::inline_on_loop;

// The window commands act on the calling window. The clipboard spins the loop while it waits.
constexpr CommandRow kRows[] = {
    {"window:hide", kInline, answer<&host::WindowHost::hide, windows, window_label>},
    {"window:show", kInline, answer<&host::WindowHost::show, windows, window_label>},
    {"window:minimize", kInline, answer<&host::WindowHost::minimize, windows, window_label>},
    {"window:set_focus", kInline, answer<&host::WindowHost::focus, windows, window_label>},
    {"window:start_dragging", kInline,
     answer<&host::WindowHost::start_dragging, windows, window_label>},
    {"window:toggle_maximize", kInline,
     answer<&host::WindowHost::toggle_maximize, windows, window_label>},
    {"window:close", kInline, answer<close_window, command::shell_services, window_label>},
    {"window:is_visible", kInline, answer<&host::WindowHost::visibility, windows, window_label>},
    {"window:is_maximized", kInline,
     answer<&host::WindowHost::is_maximized, windows, window_label>},
    {"window:title", kInline, answer<&host::WindowHost::title, windows, window_label>},
    {"window:set_theme", kInline,
     answer<set_theme, windows, window_label, optional_arg<"theme", json::read_string>>},
    {"window:scale_factor", kInline,
     answer<&host::WindowHost::scale_factor, windows, window_label>},
    {"window:inner_size", kInline, answer<inner_size, windows, window_label>},
    {"window:outer_position", kInline, answer<outer_position, windows, window_label>},
    {"autostart:is_enabled", kInline,
     answer<&host::LaunchAtLogin::is_enabled, platform<&CommandServices::launch_at_login>>},
    {"autostart:enable", kInline,
     answer<&host::LaunchAtLogin::enable, platform<&CommandServices::launch_at_login>>},
    {"autostart:disable", kInline,
     answer<&host::LaunchAtLogin::disable, platform<&CommandServices::launch_at_login>>},
    {"opener:open_url", kInline,
     answer<&host::UrlOpener::open_url, platform<&CommandServices::url_opener>,
            arg<"url", json::read_string>>},
    {"clipboard:read_text", kInline, answer<&host::Clipboard::read_text, clipboard>},
    {"clipboard:write_text", kInline,
     answer<&host::Clipboard::write_text, clipboard, arg<"text", json::read_string>>},
    {"notification:notify", kInline,
     answer<notify, platform<&CommandServices::notifier>, arg<"title", json::read_string>,
            optional_arg<"body", json::read_string>>},
    {"store:get", kInline,
     answer<store_get, arg<"store", json::read_string>, arg<"key", json::read_string>>},
    {"store:set", kInline,
     answer<store_set, command::shell_services, arg<"store", json::read_string>,
            arg<"key", json::read_string>, arg<"value", read_any>>},
    {"store:save", kInline, answer<store_save, arg<"store", json::read_string>>},
};

} // namespace

std::span<const CommandRow> framework_rows() {
  return kRows;
}

} // namespace tovk::page_commands
