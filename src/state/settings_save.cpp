#include "state/settings_save.h"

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
  const AppSettings previous = load_settings_from(store);
  // An unreadable key reads as "": putting the previous record back must not clear it.
  const bool key_hidden = api_key_hidden();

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
    set_api_key_hidden(key_hidden);
    set_settings_in_store(store, previous);
    if (shortcuts_changed && services.hooks.register_shortcuts) {
      if (auto back = services.hooks.register_shortcuts(stored); !back)
        TOVK_LOG_WARN(kTarget, "Could not register the previous shortcuts again: {}", back.error());
    }
    return std::unexpected(std::move(saved.error()));
  }

  if (services.hooks.relabel_tray) {
    if (auto relabelled = services.hooks.relabel_tray(settings.ui_language); !relabelled)
      TOVK_LOG_WARN(kTarget, "Could not update tray language: {}", relabelled.error());
  }

  if (settings.show_tovk_bar != previous.show_tovk_bar && services.hooks.show_bar)
    services.hooks.show_bar(settings.show_tovk_bar);

  if (auto emitted = emit_settings_changed(services.events, std::move(settings)); !emitted)
    TOVK_LOG_DEBUG(kTarget, "Could not emit settings-changed: {}", emitted.error());
  return {};
}

std::expected<nlohmann::json, std::string>
save_settings_command(const SettingsSaveServices &services, const nlohmann::json &args) {
  const json::CommandArgs reader("save_settings", args);
  auto settings = reader.get("settings", app_settings_from_value);
  if (!settings)
    return std::unexpected(std::move(settings.error()));
  if (auto saved = persist_settings(services, std::move(*settings)); !saved)
    return std::unexpected(std::move(saved.error()));
  return nlohmann::json(nullptr);
}

} // namespace tovk
