#pragma once
// The two gates between the program's pages and the system: the answer to a page's
// browser-permission request (microphone, notifications and clipboard reading are granted
// to the program's own pages without a prompt), and the set of framework and plugin
// commands the declared windows' pages may call. The program's own commands are outside
// the set: every window may call them.
#include <expected>
#include <string>
#include <string_view>

#include "host/window_host.h"

namespace tovk::shell {

// Grants microphone, notification and clipboard-read requests of the program's own pages;
// every other request is left to the web view. Pure; any thread.
bool allow_webview_permission(const host::PermissionRequest &request);

// Installs allow_webview_permission on the window `label`. The host's error when the
// window cannot be reached.
std::expected<void, std::string> configure_window_permissions(host::WindowHost &windows,
                                                              std::string_view label);

// Whether a page of the window `label` may call the framework or plugin command `command`
// of `group` ("window" and "show", "clipboard" and "read_text", ...). Only the eight
// declared windows hold the set; the selection overlay and unknown windows hold nothing.
// Pure; any thread.
bool framework_command_allowed(std::string_view label, std::string_view group,
                               std::string_view command);

} // namespace tovk::shell
