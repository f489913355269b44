#include "shell/shortcut_setup.h"

#include "support/log.h"

namespace tovk::shell {

namespace {

constexpr std::string_view kTarget = "tovk_lib";

} // namespace

Notice hotkey_conflict_notice(std::string_view ui_language) {
  if (ui_language == "bn")
    return {"শর্টকাটটি ব্যবহার করা যাচ্ছে না",
            "এই শর্টকাটটি অন্য একটি অ্যাপ ব্যবহার করছে। সেটিংস থেকে অন্য শর্টকাট বেছে নিন।"};
  return {"Hotkey conflict",
          "Your activation hotkey is in use by another app. Please change it in Settings."};
}

Notice no_tray_notice(std::string_view ui_language) {
  if (ui_language == "bn")
    return {"Tovra এখনও চলছে",
            "Tovra-র আইকন দেখানোর মতো কোনো নোটিফিকেশন এলাকা নেই। উইন্ডোটি ফিরিয়ে আনতে Tovra "
            "আবার চালু করুন।"};
  return {"Tovra is still running",
          "No notification area shows Tovra's icon. Start Tovra again to bring its window back."};
}

std::string read_string_setting(const store::Store &settings, std::string_view key,
                                std::string_view fallback) {
  auto value = settings.get(key);
  if (value && value->is_string())
    return value->get<std::string>();
  return std::string(fallback);
}

hotkey::ShortcutSet read_stored_shortcuts(store::Store &settings) {
  using hotkey::Role;
  auto read = [&](Role role) {
    const hotkey::RoleInfo &info = hotkey::role_info(role);
    return read_string_setting(settings, info.settings_key, info.default_text);
  };
  hotkey::ShortcutSet set;
  set.voice = read(Role::voice);
  set.writing = read(Role::writing);
  set.quick_ask = read(Role::quick_ask);
  set.phonetic = read(Role::phonetic);
  if (set.voice == "Alt+V") {
    set.voice = "F1";
    settings.set(hotkey::role_info(Role::voice).settings_key, set.voice);
  }
  return set;
}

void register_initial_shortcuts(hotkey::Hotkeys &hotkeys, host::Notifier *notifier,
                                const std::string &settings_store) {
  std::expected<void, std::string> registered;
  if (auto settings = store::open_store(settings_store); settings)
    registered = hotkeys.register_shortcuts(read_stored_shortcuts(**settings));
  else
    registered = std::unexpected(settings.error());
  if (registered)
    return;
  TOVK_LOG_ERROR(kTarget, "Initial hotkey registration failed: {}", registered.error());
  std::string language;
  if (auto settings = store::open_store(settings_store); settings)
    if (auto value = (*settings)->get("ui_language"); value && value->is_string())
      language = value->get<std::string>();
  const Notice notice = hotkey_conflict_notice(language);
  if (notifier)
    notifier->notify(notice.title, notice.body);
}

} // namespace tovk::shell
