#include "state/settings_save.h"

#include <fmt/format.h>

#include "state/events.h"
#include "support/json_read.h"
#include "support/log.h"

namespace tovk {

namespace {

constexpr std::string_view kTarget = "tovk_lib::commands";

ShortcutTexts shortcut_texts_of(const AppSettings &s) {
  return {s.hotkey, s.quick_ask_hotkey, s.voice_hotkey, s.phonetic_hotkey};
}

} // namespace

ShortcutTexts stored_shortcut_texts(const store::Store &store) {
  return shortcut_texts_of(read_stored_settings(store));
}

std::expected<void, std::string> persist_settings(const SettingsSaveServices &services,
                                                  AppSettings settings) {
  auto opened = store::open_store(services.settings_store);
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  store::Store &store = **opened;
  // A key this read cannot see stays hidden in it: putting it back never clears the key.
  const AppSettings previous = load_settings_from(store);

  normalize_for_save(settings);

  const ShortcutTexts stored = stored_shortcut_texts(store);
  const ShortcutTexts wanted = shortcut_texts_of(settings);
  const bool shortcuts_changed = stored != wanted;
  if (shortcuts_changed && services.hooks.register_shortcuts) {
    if (auto registered = services.hooks.register_shortcuts(wanted); !registered)
      return std::unexpected(std::move(registered.error()));
  }

  set_settings_in_store(store, settings);
  if (auto saved = store.save(); !saved) {
    // The file still holds the previous record; the memory must say the same, and the
    // shortcuts must be those the file names.
    set_settings_in_store(store, previous);
    if (shortcuts_changed && services.hooks.register_shortcuts) {
      if (auto back = services.hooks.register_shortcuts(stored); !back)
        TOVK_LOG_WARN(kTarget, "Could not register the previous shortcuts again: {}", back.error());
    }
    return std::unexpected(std::move(saved.error()));
  }

  // A hidden "" left the key as it was: the windows are told that key, not "".
  show_known_api_key(store, settings);

  if (services.hooks.after_save)
    services.hooks.after_save(previous, settings);

  if (auto emitted = emit_settings_changed(services.events, std::move(settings)); !emitted)
    TOVK_LOG_DEBUG(kTarget, "Could not emit settings-changed: {}", emitted.error());
  return {};
}

json::Read<AppSettings> with_setting(const AppSettings &settings, std::string_view key,
                                     const json::Value &value) {
  auto record = json::Value::parse(write_settings_json(settings));
  const auto member = record.find(std::string(key));
  // The hidden mark says what the record's read saw; it is no setting of the user's.
  if (member == record.end() || key == API_KEY_HIDDEN_MEMBER)
    return std::unexpected(fmt::format("unknown setting `{}`", key));
  *member = value;
  return app_settings_from_value(record);
}

} // namespace tovk
