#include "state/settings_save.h"

#include <algorithm>
#include <cmath>

#include "state/events.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/text.h"

namespace tovk {

namespace {

constexpr std::string_view kTarget = "tovk_lib::commands";
constexpr std::array<std::string_view, 4> kShortcutKeys = {"hotkey", "quick_ask_hotkey",
                                                           "voice_hotkey", "phonetic_hotkey"};

void trim_in_place(std::string &s) {
  s = std::string(text::trim(s));
}

// `value` when it is one of `allowed` (exact), else `fallback`.
template <std::size_t N>
void keep_within(std::string &value, const std::array<std::string_view, N> &allowed,
                 std::string_view fallback) {
  if (std::ranges::find(allowed, value) == allowed.end())
    value = std::string(fallback);
}

ShortcutTexts shortcut_texts_of(const AppSettings &s) {
  return {s.hotkey, s.quick_ask_hotkey, s.voice_hotkey, s.phonetic_hotkey};
}

} // namespace

void normalize_for_save(AppSettings &s) {
  trim_in_place(s.groq_api_key);
  trim_in_place(s.profile_name);
  if (s.profile_name.empty())
    s.profile_name = default_profile_name();
  trim_in_place(s.hotkey);
  trim_in_place(s.quick_ask_hotkey);
  trim_in_place(s.voice_hotkey);
  trim_in_place(s.phonetic_hotkey);
  s.priority_order = normalize_priority_order(std::move(s.priority_order));
  if (std::isfinite(s.auto_select_delay))
    s.auto_select_delay = std::min(std::max(s.auto_select_delay, 0.1f), 2.0f);
  else
    s.auto_select_delay = 0.5f;
  keep_within(s.theme, std::array<std::string_view, 3>{"light", "auto", "dark"}, "auto");
  keep_within(s.ui_language, std::array<std::string_view, 2>{"en", "bn"}, "en");
  keep_within(s.voice_primary_language, std::array<std::string_view, 2>{"english", "bangla"},
              "bangla");
  keep_within(s.prompt_style, std::array<std::string_view, 3>{"general", "concise", "ide"}, "ide");
}

ShortcutTexts stored_shortcut_texts(const store::Store &store) {
  ShortcutTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto v = store.get(kShortcutKeys[i]);
    texts[i] = v && v->is_string() ? v->get<std::string>() : std::string(DEFAULT_SHORTCUT_TEXTS[i]);
  }
  return texts;
}

void bring_floating_bar_home(host::WindowHost &windows, host::Monitors &monitors) {
  if (auto primary = monitors.primary(); primary && *primary)
    (void)windows.set_position(FLOATING_BAR_WINDOW, host::bar_home_position(**primary),
                               host::Unit::physical);
  (void)windows.show(FLOATING_BAR_WINDOW);
  (void)windows.unminimize(FLOATING_BAR_WINDOW);
  (void)windows.focus(FLOATING_BAR_WINDOW);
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

  if (settings.show_tovk_bar != previous.show_tovk_bar &&
      services.windows.exists(FLOATING_BAR_WINDOW)) {
    if (settings.show_tovk_bar)
      bring_floating_bar_home(services.windows, services.monitors);
    else
      (void)services.windows.hide(FLOATING_BAR_WINDOW);
  }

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
