// Commands on the program's windows.
#include "hotkey/hotkeys.h"
#include "shell/page_commands/rows.h"
#include "shell/windows.h"
#include "state/settings.h"
#include "support/log.h"

namespace tovk::page_commands {

namespace {

using host::CommandCall;

constexpr std::string_view kTarget = "tovk_lib::commands";

CommandAnswer toggle_tovk_bar_body(const CommandCall &, const CommandServices &services) {
  return shell::toggle_tovk_bar(services.shell);
}

CommandAnswer open_main_dashboard_body(const CommandCall &, const CommandServices &services) {
  return shell::open_main_dashboard(services.shell);
}

// Hides the contextual menu when it exists; its failure is of no interest to the page.
CommandAnswer close_contextual_menu_body(const CommandCall &, const CommandServices &services) {
  host::WindowHost &windows = services.shell.windows;
  constexpr std::string_view label = shell::CONTEXTUAL_MENU_WINDOW;
  if (windows.exists(label)) {
    if (auto hidden = windows.hide(label); !hidden)
      TOVK_LOG_DEBUG(kTarget, "Could not hide {}: {}", label, hidden.error());
  }
  return nlohmann::json(nullptr);
}

CommandAnswer open_selection_window_body(const CommandCall &, const CommandServices &services) {
  return null_or_error(shell::open_selection_overlay(services.shell));
}

// What the settings screen shows beside the stored record: the shortcuts another program
// holds (by their settings keys), whether the key sits in a locked keyring, and whether it
// stays in the settings file because the secret service gave up on taking it.
CommandAnswer get_settings_status_body(const CommandCall &, const CommandServices &services) {
  nlohmann::json taken = nlohmann::json::array();
  if (const hotkey::Hotkeys *hotkeys = services.shell.hotkeys)
    for (hotkey::Role role : hotkeys->taken_roles())
      taken.push_back(hotkey::role_info(role).settings_key);
  std::string_view key = "readable";
  if (const ApiKeyState state = api_key_state(); state == ApiKeyState::locked)
    key = "locked";
  else if (state == ApiKeyState::unreadable)
    key = "unreadable";
  else if (state == ApiKeyState::kept_in_file)
    key = "kept_in_file";
  nlohmann::json status = nlohmann::json::object();
  status["taken_shortcuts"] = std::move(taken);
  status["api_key"] = key;
  return status;
}

constexpr auto kInline = CommandRun::inline_on_loop;

constexpr CommandRow kRows[] = {
    {"toggle_tovk_bar", kInline, toggle_tovk_bar_body},
    {"open_main_dashboard", kInline, open_main_dashboard_body},
    {"close_contextual_menu", kInline, close_contextual_menu_body},
    {"open_selection_window", kInline, open_selection_window_body},
    {"get_settings_status", kInline, get_settings_status_body},
};

} // namespace

std::span<const CommandRow> shell_rows() {
  return kRows;
}

} // namespace tovk::page_commands
