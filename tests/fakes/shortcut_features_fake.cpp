#include "fakes/shortcut_features_fake.h"

namespace tovk::fakes {

hotkey::ShortcutFeatures idle_shortcut_features() {
  hotkey::ShortcutFeatures f;
  f.writing_task = [](const std::string &, std::optional<host::NativeWindow>) {};
  f.open_voice = [](host::NativeWindow) -> std::expected<void, std::string> { return {}; };
  f.start_phonetic_typing = []() -> std::expected<void, std::string> { return {}; };
  f.stop_phonetic_typing = [] {};
  f.open_selection_overlay = []() -> std::expected<void, std::string> { return {}; };
  return f;
}

} // namespace tovk::fakes
