#pragma once
// Saving the whole settings record the settings screen sends: normalising it, moving the
// global shortcuts to the new texts when they changed, writing and saving "settings.json"
// with an undo when the file cannot be written, then bringing the running program in line
// (the tray's language, the floating bar, every window through "settings-changed").
#include <array>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "host/event_emitter.h"
#include "host/monitors.h"
#include "host/window_host.h"
#include "state/settings.h"

namespace tovk {

inline constexpr std::string_view FLOATING_BAR_WINDOW = "tovk-bar";

// The four shortcut texts in the order writing, Quick Ask, voice, phonetic.
using ShortcutTexts = std::array<std::string, 4>;

// What a save changes outside the store and the windows.
struct SettingsSaveHooks {
  // Replaces the registered shortcuts by the four texts as one set: on failure the
  // previous set is in force again and the error is the user's sentence. Unset: this
  // build registers no shortcuts, and every set is taken.
  std::function<std::expected<void, std::string>(const ShortcutTexts &)> register_shortcuts;
  // Gives the tray icon the menu in this interface language; unset: there is no tray.
  std::function<std::expected<void, std::string>(std::string_view ui_language)> relabel_tray;
};

// What a save reaches beyond the store. The referenced objects outlive every call.
struct SettingsSaveServices {
  host::WindowHost &windows;
  host::Monitors &monitors;
  host::EventEmitter &events;
  SettingsSaveHooks hooks;
  std::string settings_store = std::string(SETTINGS_STORE);
};

// The four shortcut texts as stored: each key's string value, else its default.
ShortcutTexts stored_shortcut_texts(const store::Store &store);

// Saves `settings` as above. Errors, with nothing stored and the shortcuts as they were:
// the store's error text, the shortcut registration's text; with the previous values set
// back (unsaved) and the previous shortcuts registered again: the file's write error.
// Tray, floating bar and event failures are logged or ignored. Loop thread (the window
// operations run there).
std::expected<void, std::string> persist_settings(const SettingsSaveServices &services,
                                                  AppSettings settings);

// Command `save_settings` {"settings": AppSettings}: null, or the argument error or the
// save's error text. The normalised record reaches the pages only by "settings-changed".
std::expected<nlohmann::json, std::string>
save_settings_command(const SettingsSaveServices &services, const nlohmann::json &args);

// The floating bar back at its home on the primary monitor (where it is when there is
// none or the query fails), shown, unminimised and focused. Failures are ignored.
void bring_floating_bar_home(host::WindowHost &windows, host::Monitors &monitors);

} // namespace tovk
