#include "shell/shortcut_setup.h"

#include <fmt/format.h>

#include "state/settings.h"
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

Notice taken_shortcuts_notice(std::string_view ui_language, const hotkey::ShortcutSet &set,
                              const std::vector<hotkey::Role> &taken) {
  const bool bangla = ui_language == "bn";
  // The roles as the settings screen names them.
  constexpr std::string_view kEnglish[] = {"writing", "Quick Ask", "voice", "phonetic typing"};
  constexpr std::string_view kBangla[] = {"লেখা", "দ্রুত জিজ্ঞাসা", "দ্বিভাষিক ভয়েস", "ফোনেটিক টাইপিং"};
  std::string names;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (i > 0)
      names += i + 1 == taken.size() ? (bangla ? " ও " : " and ") : ", ";
    const auto role = static_cast<std::size_t>(taken[i]);
    names += fmt::format("{} ({})", set.text(taken[i]), bangla ? kBangla[role] : kEnglish[role]);
  }
  Notice notice = hotkey_conflict_notice(ui_language);
  if (bangla)
    notice.body = names + " শর্টকাটটি অন্য একটি অ্যাপ ব্যবহার করছে। সেটিংস থেকে অন্য শর্টকাট বেছে নিন।";
  else if (taken.size() == 1)
    notice.body = names + " is in use by another app. Please change it in Settings.";
  else
    notice.body = names + " are in use by another app. Please change them in Settings.";
  return notice;
}

Notice no_tray_notice(std::string_view ui_language) {
  if (ui_language == "bn")
    return {"Tovra এখনও চলছে",
            "Tovra-র আইকন দেখানোর মতো কোনো নোটিফিকেশন এলাকা নেই। উইন্ডোটি ফিরিয়ে আনতে Tovra "
            "আবার চালু করুন।"};
  return {"Tovra is still running",
          "No notification area shows Tovra's icon. Start Tovra again to bring its window back."};
}

Notice no_input_method_notice(std::string_view ui_language) {
  if (ui_language == "bn")
    return {"ইনপুট মেথড ছাড়া বাংলা টাইপিং",
            "এই ডেস্কটপে IBus বা Fcitx5 চলছে না, তাই Tovra নিজেই কী ধরে টাইপ করছে, যা কিছু অ্যাপে "
            "ঠিকমতো পৌঁছায় না। সব জায়গায় বাংলা টাইপিংয়ের জন্য সেশনের সাথে IBus বা Fcitx5 চালু করুন।"};
  return {"Bangla typing without an input method",
          "Neither IBus nor Fcitx5 runs on this desktop, so Tovra types through its own key grab, "
          "which some applications do not take exactly. Start IBus or Fcitx5 with the session "
          "for Bangla typing everywhere."};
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
  hotkey::ShortcutSet set;
  std::expected<std::vector<hotkey::Role>, std::string> registered;
  if (auto settings = store::open_store(settings_store); settings) {
    set = read_stored_shortcuts(**settings);
    registered = hotkeys.register_shortcuts_each(set);
  } else {
    registered = std::unexpected(settings.error());
  }
  if (registered && registered->empty())
    return;
  if (registered)
    for (hotkey::Role role : *registered)
      TOVK_LOG_ERROR(kTarget, "Initial hotkey registration failed: {}",
                     hotkey::shortcut_in_use_text(role, set.text(role)));
  else
    TOVK_LOG_ERROR(kTarget, "Initial hotkey registration failed: {}", registered.error());
  std::string language;
  if (auto settings = store::open_store(settings_store); settings)
    language = read_stored_settings(**settings).ui_language;
  const Notice notice = registered ? taken_shortcuts_notice(language, set, *registered)
                                   : hotkey_conflict_notice(language);
  if (notifier)
    notifier->notify(notice.title, notice.body);
}

} // namespace tovk::shell
