#include "shell/permissions.h"

#include <algorithm>
#include <array>
#include <vector>

#include "shell/windows.h"

namespace tovk::shell {

namespace {

struct Group {
  std::string_view name;
  std::vector<std::string_view> commands;
};

// The permission set of the declared windows, by group.
const std::array<Group, 15> kPermissionSet = {{
    {"app",
     {"version", "identifier", "bundle_type", "supports_multiple_windows", "register_listener",
      "remove_listener", "framework_version"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"create_default",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "popup",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "is_checked",
      "set_checked",
      "set_accelerator",
      "set_icon",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title",
      "set_visible", "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template",
      "set_show_menu_on_left_click"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    // Window queries and actions share the group; setting a size or position is not in it.
    {"window",
     {"get_all_windows",
      "scale_factor",
      "inner_position",
      "outer_position",
      "inner_size",
      "outer_size",
      "is_fullscreen",
      "is_minimized",
      "is_maximized",
      "is_focused",
      "is_decorated",
      "is_resizable",
      "is_maximizable",
      "is_minimizable",
      "is_closable",
      "is_visible",
      "is_enabled",
      "is_always_on_top",
      "title",
      "theme",
      "current_monitor",
      "primary_monitor",
      "monitor_from_point",
      "available_monitors",
      "cursor_position",
      "activity_name",
      "scene_identifier",
      "close",
      "destroy",
      "hide",
      "show",
      "minimize",
      "set_focus",
      "set_theme",
      "start_dragging",
      "toggle_maximize",
      "internal_toggle_maximize"}},
    {"clipboard", {"read_text", "write_text"}},
    {"global-shortcut", {"register", "unregister"}},
    {"notification",
     {"is_permission_granted", "request_permission", "permission_state", "check_permissions",
      "notify", "show", "batch", "cancel", "get_pending", "get_active", "remove_active",
      "register_action_types", "register_listener", "create_channel", "delete_channel",
      "list_channels"}},
    {"store", {"get", "set", "save"}},
    {"autostart", {"is_enabled", "enable", "disable"}},
    {"opener", {"open_url"}},
}};

} // namespace

bool allow_webview_permission(const host::PermissionRequest &request) {
  if (!request.from_app_page)
    return false;
  switch (request.kind) {
  case host::WebPermission::microphone:
  case host::WebPermission::notifications:
  case host::WebPermission::clipboard_read:
    return true;
  default:
    return false;
  }
}

std::expected<void, std::string> configure_window_permissions(host::WindowHost &windows,
                                                              std::string_view label) {
  return windows.set_permission_handler(label, allow_webview_permission);
}

bool framework_command_allowed(std::string_view label, std::string_view group,
                               std::string_view command) {
  const auto &table = declared_windows();
  if (std::none_of(table.begin(), table.end(),
                   [&](const host::WindowDef &d) { return d.label == label; }))
    return false;
  for (const Group &g : kPermissionSet)
    if (g.name == group)
      return std::find(g.commands.begin(), g.commands.end(), command) != g.commands.end();
  return false;
}

} // namespace tovk::shell
