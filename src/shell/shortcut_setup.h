#pragma once
// Start-up's shortcut step: the four shortcut texts read from "settings.json" (with the
// old voice default Alt+V moved to F1), the first registration, and the bilingual notice
// when another program holds one of the keys.
#include <string>
#include <string_view>
#include <vector>

#include "host/notifier.h"
#include "hotkey/hotkeys.h"
#include "support/store.h"

namespace tovk::shell {

struct Notice {
  std::string title;
  std::string body;
};
// Bangla exactly for "bn", English otherwise.
Notice hotkey_conflict_notice(std::string_view ui_language);
// The conflict notice for shortcuts another program holds: names each one with its role
// ("Alt+Space (Quick Ask)") and says that Settings can change it.
Notice taken_shortcuts_notice(std::string_view ui_language, const hotkey::ShortcutSet &set,
                              const std::vector<hotkey::Role> &taken);
// How to bring a closed "main" back when no notification area shows the tray icon.
Notice no_tray_notice(std::string_view ui_language);
// Typing goes through the key grab since no input method framework can be used.
Notice no_input_method_notice(std::string_view ui_language);

// The key's value when it is a JSON string (the empty string included), else `fallback`.
std::string read_string_setting(const store::Store &settings, std::string_view key,
                                std::string_view fallback);

// The four stored shortcuts with their defaults. A voice shortcut stored as exactly
// "Alt+V" becomes "F1", also in the store (saved by its delayed save).
hotkey::ShortcutSet read_stored_shortcuts(store::Store &settings);

// Registers the stored shortcuts, each on its own: one that another program holds does not
// take the others down. When some are taken, logs "Initial hotkey registration failed: {}"
// with each one's in-use sentence and shows the conflict notice naming them, once; an
// invalid set (or a store that cannot be opened) is logged and noticed as before. The
// notice is in the stored interface language. Loop thread.
void register_initial_shortcuts(hotkey::Hotkeys &hotkeys, host::Notifier *notifier,
                                const std::string &settings_store);

} // namespace tovk::shell
