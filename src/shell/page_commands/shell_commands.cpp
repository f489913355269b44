// Commands on the program's windows.
#include "hotkey/hotkeys.h"
#include "shell/command_row.h"
#include "shell/page_commands/rows.h"
#include "shell/windows.h"
#include "state/settings.h"
#include "support/log.h"

namespace tovk::page_commands {

namespace {

using command::answer;
using command::shell_services;

constexpr std::string_view kTarget = "tovk_lib::commands";

// Hides the contextual menu when it exists; its failure is of no interest to the page.
void close_contextual_menu(shell::ShellServices &app) {
  host::WindowHost &windows = app.windows;
  constexpr std::string_view label = shell::CONTEXTUAL_MENU_WINDOW;
  if (windows.exists(label)) {
    if (auto hidden = windows.hide(label); !hidden)
      TOVK_LOG_DEBUG(kTarget, "Could not hide {}: {}", label, hidden.error());
  }
}

// What the settings screen shows beside the stored record: the shortcuts another program
// holds (by their settings keys), whether the key sits in a locked keyring, and whether it
// stays in the settings file because the secret service gave up on taking it.
host::AnswerValue settings_status(shell::ShellServices &app) {
  host::AnswerValue taken = host::AnswerValue::array();
  if (const hotkey::Hotkeys *hotkeys = app.hotkeys)
    for (hotkey::Role role : hotkeys->taken_roles())
      taken.push_back(hotkey::role_info(role).settings_key);
  std::string_view key = "readable";
  if (const ApiKeyState state = api_key_state(); state == ApiKeyState::locked)
    key = "locked";
  else if (state == ApiKeyState::unreadable)
    key = "unreadable";
  else if (state == ApiKeyState::kept_in_file)
    key = "kept_in_file";
  host::AnswerValue status = host::AnswerValue::object();
  status["api_key"] = key;
  status["taken_shortcuts"] = std::move(taken);
  return status;
}

constexpr auto kInline = CommandRun::inline_on_loop;

constexpr CommandRow kRows[] = {
    {"toggle_tovk_bar", kInline, answer<shell::toggle_tovk_bar, shell_services>},
    {"open_main_dashboard", kInline, answer<shell::open_main_dashboard, shell_services>},
    {"close_contextual_menu", kInline, answer<close_contextual_menu, shell_services>},
    {"open_selection_window", kInline, answer<shell::open_selection_overlay, shell_services>},
    {"get_settings_status", kInline, answer<settings_status, shell_services>},
};

} // namespace

std::span<const CommandRow> shell_rows() {
  return kRows;
}

} // namespace tovk::page_commands
