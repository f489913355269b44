#pragma once
// The framework's own commands that pages call over the same bridge as the program's
// commands, named "<group>:<command>". Only the declared windows may call them, and only
// those in the permission set (shell/permissions.h); every other call is refused with
// "Command {group}:{command} not allowed on window {label}".
//
// Carried out, all on the calling window or with the arguments shown (camelCase keys):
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
//   store:save {store} -> null   (a plain file name of the program's key-value stores;
//                            "groq_api_key" of "settings.json" is set as a settings save
//                            sets it, in the secret store where one answers)
// Any other allowed command answers "Command {group}:{command} is not available".
#include <string_view>

#include "host/autostart.h"
#include "host/clipboard.h"
#include "host/ipc.h"
#include "host/notifier.h"
#include "host/url_opener.h"
#include "shell/windows.h"

namespace tovk::shell {

// What the framework commands act on. A missing service makes its commands "not
// available". All must outlive every call.
struct FrameworkServices {
  ShellServices &shell;
  host::LaunchAtLogin *launch_at_login = nullptr;
  host::UrlOpener *url_opener = nullptr;
  host::Clipboard *clipboard = nullptr;
  host::Notifier *notifier = nullptr;
};

// Whether `command` is named as a framework command ("group:command"); the program's
// own command names never hold ':'. Pure.
bool is_framework_command(std::string_view command);

// Answers the framework command `call` through `reply`, once, before returning. Loop
// thread (window actions run there; the clipboard spins the loop while it waits).
void answer_framework_command(const FrameworkServices &services, const host::CommandCall &call,
                              const host::CommandReply &reply);

} // namespace tovk::shell
