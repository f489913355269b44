#include "shell/shortcut_setup.h"

#include <gtest/gtest.h>

#include "fakes/shell_fixture.h"
#include "fakes/shell_services_fake.h"
#include "fakes/shortcut_features_fake.h"
#include "fakes/shortcuts_fake.h"
#include "support/log.h"

namespace tovk::shell {
namespace {

using nlohmann::json;

class ShortcutSetupTest : public testing::ShellFixture {
protected:
  std::unique_ptr<hotkey::Hotkeys> make_hotkeys() {
    hotkey::HotkeyServices s;
    s.shortcuts = &shortcuts;
    s.windows = &windows;
    s.spawn = [](std::function<void()> task) { task(); };
    return std::make_unique<hotkey::Hotkeys>(std::move(s), fakes::idle_shortcut_features());
  }
  fakes::FakeShortcuts shortcuts;
  fakes::FakeNotifier notifier;
};

TEST_F(ShortcutSetupTest, StoredTextsAreReadWithTheirDefaultsAndAltVBecomesF1) {
  const struct {
    std::string stored;
    hotkey::ShortcutSet expected;
    json voice_after;
  } cases[] = {
      {"{}", {"Alt+R", "Alt+Space", "F1", "F12"}, nullptr},
      {R"({"hotkey": 5, "quick_ask_hotkey": null, "voice_hotkey": "Alt+V", "phonetic_hotkey": ""})",
       {"Alt+R", "Alt+Space", "F1", ""},
       "F1"},
      {R"({"hotkey": " Ctrl+K ", "voice_hotkey": "alt+v"})",
       {" Ctrl+K ", "Alt+Space", "alt+v", "F12"},
       "alt+v"},
  };
  for (const auto &c : cases) {
    store::Store settings("settings.json", root_ / "unused.json", json::parse(c.stored), clock);
    EXPECT_EQ(read_stored_shortcuts(settings), c.expected) << c.stored;
    EXPECT_EQ(settings.get("voice_hotkey").value_or(nullptr), c.voice_after) << c.stored;
  }
}

TEST_F(ShortcutSetupTest, StartUpRegistersTheStoredSetAndPersistsTheRewrite) {
  write_store("settings.json", R"({"voice_hotkey": "Alt+V", "hotkey": "Ctrl+Alt+W"})");
  auto hotkeys = make_hotkeys();
  register_initial_shortcuts(*hotkeys, &notifier, "settings.json");
  EXPECT_EQ(hotkeys->registered(hotkey::Role::writing), "Ctrl+Alt+W");
  EXPECT_EQ(hotkeys->registered(hotkey::Role::voice), "F1");
  EXPECT_TRUE(notifier.shown().empty());
  clock.advance(std::chrono::seconds(1)); // the store's delayed save
  EXPECT_EQ(read_store("settings.json")["voice_hotkey"], "F1");
}

TEST_F(ShortcutSetupTest, ATakenKeyIsLoggedAndNoticedByNameAndTheOthersStillWork) {
  const struct {
    std::string stored;
    std::string_view title;
    std::string_view body;
  } cases[] = {
      {R"({"ui_language": "bn"})", "শর্টকাটটি ব্যবহার করা যাচ্ছে না",
       "Alt+Space (দ্রুত জিজ্ঞাসা) শর্টকাটটি অন্য একটি অ্যাপ ব্যবহার করছে। সেটিংস থেকে অন্য "
       "শর্টকাট বেছে নিন।"},
      {R"({"ui_language": "BN"})", "Hotkey conflict",
       "Alt+Space (Quick Ask) is in use by another app. Please change it in Settings."},
      {R"({})", "Hotkey conflict",
       "Alt+Space (Quick Ask) is in use by another app. Please change it in Settings."},
  };
  for (const auto &c : cases) {
    store::reset_stores_for_tests(&clock);
    write_store("settings.json", c.stored);
    fakes::FakeShortcuts taken;
    taken.mark_taken(*hotkey::parse_shortcut("Alt+Space"));
    hotkey::HotkeyServices s;
    s.shortcuts = &taken;
    hotkey::Hotkeys hotkeys(std::move(s), fakes::idle_shortcut_features());
    fakes::FakeNotifier shown;
    log::Capture logs;
    register_initial_shortcuts(hotkeys, &shown, "settings.json");
    EXPECT_TRUE(logs.contains(log::Level::error, "tovk_lib",
                              "Initial hotkey registration failed: Quick Ask shortcut 'Alt+Space' "
                              "is already in use. Please choose a different shortcut."));
    ASSERT_EQ(shown.shown().size(), 1u) << c.stored;
    EXPECT_EQ(shown.shown()[0].first, c.title) << c.stored;
    EXPECT_EQ(shown.shown()[0].second, c.body) << c.stored;
    // The writing shortcut, the phonetic one and the vision one work all the same.
    EXPECT_EQ(taken.active().size(), 3u) << c.stored;
    EXPECT_TRUE(taken.press(*hotkey::parse_shortcut("Alt+R"))) << c.stored;
  }
  EXPECT_EQ(taken_shortcuts_notice(
                "en", {"Alt+R", "Alt+Space", "F1", "F12"},
                {hotkey::Role::writing, hotkey::Role::quick_ask, hotkey::Role::phonetic})
                .body,
            "Alt+R (writing), Alt+Space (Quick Ask) and F12 (phonetic typing) are in use by "
            "another app. Please change them in Settings.");
}

TEST_F(ShortcutSetupTest, AnInvalidStoredSetIsNoticedAsAConflict) {
  write_store("settings.json", R"({"hotkey": "Alt+Up"})");
  auto hotkeys = make_hotkeys();
  log::Capture logs;
  register_initial_shortcuts(*hotkeys, &notifier, "settings.json");
  EXPECT_TRUE(logs.contains(log::Level::error, "tovk_lib",
                            "Initial hotkey registration failed: Invalid writing hotkey: Alt+Up"));
  ASSERT_EQ(notifier.shown().size(), 1u);
  EXPECT_EQ(notifier.shown()[0].second,
            "Your activation hotkey is in use by another app. Please change it in Settings.");
  EXPECT_TRUE(shortcuts.active().empty());
  EXPECT_EQ(hotkey_conflict_notice("bn").body,
            "এই শর্টকাটটি অন্য একটি অ্যাপ ব্যবহার করছে। সেটিংস থেকে অন্য শর্টকাট বেছে নিন।");
}

} // namespace
} // namespace tovk::shell
