#pragma once
// Saving the settings record (the whole record the settings screen sends, or one member):
// normalising it, moving the global shortcuts to the new texts when they changed, writing and
// saving "settings.json" with an undo when the file cannot be written, then bringing the running
// program in line (the tray's language, the floating bar, every window through "settings-changed").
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

// What a save changes beyond the file and the "settings-changed" event. Set once by
// start-up.
struct SettingsSaveHooks {
  // Replaces the registered shortcuts by the four texts as one set, before the file is
  // written: on failure the previous set is in force again, the save stops and the error is
  // the user's sentence. Unset: no shortcuts are registered.
  std::function<std::expected<void, std::string>(const ShortcutTexts &)> register_shortcuts;
  // After every save that reached the file, with the record as it was and as saved: the
  // tray's language and the floating bar are brought in line. Runs on the saving thread.
  std::function<void(const AppSettings &before, const AppSettings &after)> after_save;
};

// What a save reaches beyond the store. The referenced objects outlive every call.
struct SettingsSaveServices {
  host::EventEmitter &events;
  SettingsSaveHooks hooks;
  std::string settings_store = std::string(SETTINGS_STORE);
};

// The four shortcut texts as stored: each key's string value, else its default.
ShortcutTexts stored_shortcut_texts(const store::Store &store);

// Saves `settings` as above; every write of "settings.json" goes through here. Errors, with
// nothing stored and the shortcuts as they were: the store's error text, the shortcut
// registration's text; with the previous values set back (unsaved) and the previous
// shortcuts registered again: the file's write error. After-save and event failures are
// logged or ignored. The normalised record reaches the pages only by "settings-changed"; a
// hidden "" in it, which kept the stored key, is replaced by the key as known now.
// Any thread (the save command runs on the async runtime, the tray on the loop thread).
std::expected<void, std::string> persist_settings(const SettingsSaveServices &services,
                                                  AppSettings settings);

// `settings` with its member `key` ("theme", "show_tovk_bar", ...) set to `value`, read as
// the page's record is read. Errors: "unknown setting `KEY`", the reader's message. Pure.
json::Read<AppSettings> with_setting(const AppSettings &settings, std::string_view key,
                                     const json::Value &value);

} // namespace tovk
