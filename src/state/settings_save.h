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
#include "state/settings.h"

namespace tovk {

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
  // Brings the floating bar home and shows it (true) or hides it (false), after a save
  // changed its switch; unset: there is no bar. Loop thread.
  std::function<void(bool shown)> show_bar;
};

// What a save reaches beyond the store. The referenced objects outlive every call.
struct SettingsSaveServices {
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

} // namespace tovk
