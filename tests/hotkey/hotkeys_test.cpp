#include "hotkey/hotkeys.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "fakes/key_hook_fake.h"
#include "fakes/shortcuts_fake.h"
#include "fakes/window_host_fake.h"
#include "support/log.h"

namespace tovk::hotkey {
namespace {

using log::Level;
constexpr std::string_view kTarget = "tovk_lib::hotkey";

host::Accelerator acc(std::string_view text) {
  return *parse_shortcut(text);
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct Calls {
  std::mutex mutex;
  std::vector<std::string> log;
  void add(std::string s) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(s));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(log, {});
  }
};

class HotkeysTest : public ::testing::Test {
protected:
  HotkeysTest() : windows_(loop_, monitors_) {
    monitors_.set_single(1920, 1080, 1.0);
    (void)windows_.declare({.label = "quick-ask", .size = {700, 500}});
  }

  ShortcutFeatures all_features() {
    ShortcutFeatures f;
    f.writing_task = [this](const std::string &text, std::optional<host::NativeWindow> front) {
      calls_.add("writing " + text + " " + (front ? std::to_string(*front) : "none"));
    };
    f.open_voice = [this](host::NativeWindow front) -> std::expected<void, std::string> {
      calls_.add("voice " + std::to_string(front));
      if (voice_error_)
        return std::unexpected(*voice_error_);
      return {};
    };
    f.start_phonetic_typing = [this]() -> std::expected<void, std::string> {
      calls_.add("start");
      if (start_error_)
        return std::unexpected(*start_error_);
      return {};
    };
    f.stop_phonetic_typing = [this] { calls_.add("stop"); };
    f.open_selection_overlay = [this]() -> std::expected<void, std::string> {
      calls_.add("overlay");
      return {};
    };
    return f;
  }

  std::unique_ptr<Hotkeys> make(ShortcutFeatures features,
                                fakes::FakeShortcuts *shortcuts = nullptr) {
    HotkeyServices s;
    s.shortcuts = shortcuts ? shortcuts : &shortcuts_;
    s.windows = &windows_;
    s.foreground_window = [this] { return front_; };
    s.key_hook = hooks_.factory();
    s.spawn = [](std::function<void()> task) { task(); };
    auto made = std::make_unique<Hotkeys>(std::move(s), std::move(features));
    made->init_voice_key_hook();
    return made;
  }

  std::vector<std::optional<std::string>> cells(const Hotkeys &h) {
    std::vector<std::optional<std::string>> out;
    for (Role role : ROLES)
      out.push_back(h.registered(role));
    return out;
  }

  fakes::InlineLoop loop_;
  fakes::FakeMonitors monitors_;
  fakes::FakeWindowHost windows_;
  fakes::FakeShortcuts shortcuts_;
  fakes::FakeKeyHooks hooks_;
  Calls calls_;
  std::optional<host::NativeWindow> front_ = 42;
  std::optional<std::string> voice_error_;
  std::optional<std::string> start_error_;
};

const ShortcutSet kDefaults{"Alt+R", "Alt+Space", "F1", "F12"};
const ShortcutSet kAltV{"Alt+R", "Alt+Space", "Alt+V", "F12"};

TEST_F(HotkeysTest, RegistersTheSetWithVisionAndServesABareVoiceKeyByTheHook) {
  auto h = make(all_features());
  EXPECT_FALSE(h->registered(Role::writing));
  log::Capture logs;
  ASSERT_TRUE(h->register_shortcuts(kDefaults));
  EXPECT_EQ(sorted(shortcuts_.active()),
            (std::vector<std::string>{"Alt+KeyR", "Alt+KeyS", "Alt+Space", "F12"}));
  EXPECT_EQ(cells(*h),
            (std::vector<std::optional<std::string>>{"Alt+R", "Alt+Space", "F1", "F12"}));
  ASSERT_TRUE(hooks_.wait_installed(1));
  EXPECT_EQ(hooks_.installed(), std::vector<std::string>{"F1"});
  EXPECT_TRUE(logs.contains(Level::info, kTarget,
                            "Registering shortcuts: writing=Alt+R, quick_ask=Alt+Space, "
                            "voice=F1, phonetic=F12"));
  EXPECT_TRUE(logs.contains(Level::info, kTarget,
                            "Successfully registered writing, Quick Ask, voice, and phonetic "
                            "shortcuts"));

  // A voice shortcut with a modifier is grabbed, and the hook stops.
  ASSERT_TRUE(h->register_shortcuts(kAltV));
  EXPECT_EQ(sorted(shortcuts_.active()),
            (std::vector<std::string>{"Alt+KeyR", "Alt+KeyS", "Alt+KeyV", "Alt+Space", "F12"}));
  ASSERT_TRUE(hooks_.wait_installed(0));
  EXPECT_FALSE(h->voice_key_hook_running());

  // Writing on Alt+S: the vision shortcut is left out without a warning.
  ASSERT_TRUE(h->register_shortcuts({"Alt+S", "Alt+Space", "Alt+V", "F12"}));
  EXPECT_EQ(sorted(shortcuts_.active()),
            (std::vector<std::string>{"Alt+KeyS", "Alt+KeyV", "Alt+Space", "F12"}));
  for (const auto &r : logs.records())
    EXPECT_NE(r.level, Level::warn) << r.message;
}

TEST_F(HotkeysTest, AnInvalidSetChangesNothing) {
  auto h = make(all_features());
  ASSERT_TRUE(h->register_shortcuts(kDefaults));
  ASSERT_TRUE(hooks_.wait_installed(1));
  const auto before = shortcuts_.log();
  EXPECT_EQ(h->register_shortcuts({"Alt+R", "r+alt", "F1", "F12"}).error(),
            "All shortcuts must be different.");
  EXPECT_EQ(h->register_shortcuts({"Alt+R", "Alt+Up", "F1", "F12"}).error(),
            "Invalid Quick Ask hotkey: Alt+Up");
  EXPECT_EQ(shortcuts_.log(), before);
  EXPECT_EQ(h->registered(Role::quick_ask), "Alt+Space");
  EXPECT_EQ(hooks_.installed(), std::vector<std::string>{"F1"});
  EXPECT_EQ(hooks_.made().size(), 1u);
}

TEST_F(HotkeysTest, ARefusedShortcutPutsThePreviousSetBack) {
  const struct {
    ShortcutSet set;
    std::string taken;
    std::string message;
    std::string log;
  } cases[] = {
      {{"Alt+W", "Alt+Q", "Alt+V", "Alt+P"},
       "Alt+W",
       "Writing shortcut 'Alt+W' is already in use. Please choose a different shortcut.",
       "Failed to register hotkey 'Alt+W': Alt+KeyW is already taken by another program."},
      {{"Alt+W", "Alt+Q", "Alt+V", "Alt+P"},
       "Alt+Q",
       "Quick Ask shortcut 'Alt+Q' is already in use. Please choose a different shortcut.",
       "Failed to register Quick Ask hotkey 'Alt+Q': Alt+KeyQ is already taken by another "
       "program."},
      {{"Alt+W", "Alt+Q", "ctrl+v", "Alt+P"},
       "Ctrl+V",
       "Voice shortcut 'ctrl+v' is already in use. Please choose a different shortcut.",
       "Failed to register voice hotkey 'ctrl+v': Control+KeyV is already taken by another "
       "program."},
      {{"Alt+W", "Alt+Q", "F1", "Alt+P"},
       "Alt+P",
       "Phonetic shortcut 'Alt+P' is already in use. Please choose a different shortcut.",
       "Failed to register phonetic hotkey 'Alt+P': Alt+KeyP is already taken by another "
       "program."},
  };
  for (const auto &c : cases) {
    fakes::FakeShortcuts shortcuts;
    auto h = make(all_features(), &shortcuts);
    ASSERT_TRUE(h->register_shortcuts(kDefaults));
    ASSERT_TRUE(hooks_.wait_installed(1));
    shortcuts.mark_taken(acc(c.taken));
    log::Capture logs;
    auto result = h->register_shortcuts(c.set);
    ASSERT_FALSE(result) << c.taken;
    EXPECT_EQ(result.error(), c.message);
    EXPECT_TRUE(logs.contains(Level::error, kTarget, c.log)) << c.taken;
    // The previous set is back whole, its hook included.
    EXPECT_EQ(sorted(shortcuts.active()),
              (std::vector<std::string>{"Alt+KeyR", "Alt+KeyS", "Alt+Space", "F12"}))
        << c.taken;
    EXPECT_EQ(cells(*h),
              (std::vector<std::optional<std::string>>{"Alt+R", "Alt+Space", "F1", "F12"}));
    EXPECT_TRUE(hooks_.wait_installed(1)) << c.taken;
    h.reset();
    EXPECT_TRUE(hooks_.wait_installed(0));
  }
}

TEST_F(HotkeysTest, AFailedFirstRegistrationOrRestoreLeavesNoShortcut) {
  auto h = make(all_features());
  shortcuts_.mark_taken(acc("Alt+Space"));
  EXPECT_FALSE(h->register_shortcuts(kDefaults));
  EXPECT_TRUE(shortcuts_.active().empty());
  EXPECT_FALSE(h->registered(Role::writing));
  EXPECT_FALSE(h->voice_key_hook_running());

  // A previous set that cannot come back either.
  ASSERT_TRUE(h->register_shortcuts({"Alt+R", "Alt+Q", "Alt+V", "F12"}));
  shortcuts_.mark_taken(acc("Alt+V"));
  log::Capture logs;
  EXPECT_FALSE(h->register_shortcuts({"Alt+R", "Alt+W", "Alt+V", "F12"}));
  EXPECT_TRUE(logs.contains(Level::error, kTarget,
                            "Could not restore the previous shortcut set after registration "
                            "failed"));
  EXPECT_TRUE(shortcuts_.active().empty());
  EXPECT_EQ(h->registered(Role::voice), "Alt+V");
}

// At start a shortcut another program holds (a window manager's Alt+Space) leaves the rest
// working; a later save stays all or nothing, and its undo brings back what was in force.
TEST_F(HotkeysTest, AtStartATakenShortcutTakesNoOtherDown) {
  auto h = make(all_features());
  shortcuts_.mark_taken(acc("Alt+Space"));
  log::Capture logs;
  auto taken = h->register_shortcuts_each(kDefaults);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, std::vector<Role>{Role::quick_ask});
  EXPECT_EQ(h->taken_roles(), std::vector<Role>{Role::quick_ask});
  EXPECT_TRUE(logs.contains(Level::error, kTarget,
                            "Failed to register Quick Ask hotkey 'Alt+Space': Alt+Space is "
                            "already taken by another program."));
  EXPECT_EQ(sorted(shortcuts_.active()), (std::vector<std::string>{"Alt+KeyR", "Alt+KeyS", "F12"}));
  EXPECT_EQ(cells(*h),
            (std::vector<std::optional<std::string>>{"Alt+R", "Alt+Space", "F1", "F12"}));
  ASSERT_TRUE(hooks_.wait_installed(1));
  ASSERT_TRUE(shortcuts_.press(acc("Alt+R")));
  EXPECT_EQ(calls_.take(), std::vector<std::string>{"writing Alt+R 42"});

  // A save that keeps the taken one fails whole and leaves the start's state as it was.
  EXPECT_EQ(h->register_shortcuts({"Alt+W", "Alt+Space", "F1", "F12"}).error(),
            "Quick Ask shortcut 'Alt+Space' is already in use. Please choose a different "
            "shortcut.");
  EXPECT_FALSE(logs.contains(Level::error, kTarget,
                             "Could not restore the previous shortcut set after registration "
                             "failed"));
  EXPECT_EQ(sorted(shortcuts_.active()), (std::vector<std::string>{"Alt+KeyR", "Alt+KeyS", "F12"}));
  EXPECT_EQ(h->taken_roles(), std::vector<Role>{Role::quick_ask});

  // A save that moves it elsewhere brings the whole set in, and nothing is taken any more.
  ASSERT_TRUE(h->register_shortcuts({"Alt+R", "Alt+Q", "F1", "F12"}));
  EXPECT_EQ(sorted(shortcuts_.active()),
            (std::vector<std::string>{"Alt+KeyQ", "Alt+KeyR", "Alt+KeyS", "F12"}));
  EXPECT_TRUE(h->taken_roles().empty());

  // An invalid set registers nothing, at start as later.
  EXPECT_EQ(h->register_shortcuts_each({"Alt+R", "Alt+R", "F1", "F12"}).error(),
            "All shortcuts must be different.");
  EXPECT_EQ(h->registered(Role::quick_ask), "Alt+Q");
}

TEST_F(HotkeysTest, ARefusedVisionShortcutIsOnlyAWarning) {
  auto h = make(all_features());
  shortcuts_.mark_taken(acc("Alt+S"));
  log::Capture logs;
  ASSERT_TRUE(h->register_shortcuts(kAltV));
  EXPECT_TRUE(logs.contains(
      Level::warn, kTarget,
      "Vision shortcut Alt+S could not be registered: Alt+KeyS is already taken by another "
      "program."));
  EXPECT_EQ(h->registered(Role::voice), "Alt+V");
}

TEST_F(HotkeysTest, APressStartsTheFeatureOfItsRole) {
  auto h = make(all_features());
  ASSERT_TRUE(h->register_shortcuts(kAltV));

  EXPECT_TRUE(shortcuts_.press(acc("Alt+R")));
  EXPECT_TRUE(shortcuts_.press(acc("Alt+V")));
  EXPECT_TRUE(shortcuts_.press(acc("Alt+S")));
  front_.reset();
  EXPECT_TRUE(shortcuts_.press(acc("Alt+R")));
  EXPECT_EQ(calls_.take(), (std::vector<std::string>{"writing Alt+R 42", "voice 42", "overlay",
                                                     "writing Alt+R none"}));

  // Quick Ask toggles its window, centred when it comes up.
  windows_.clear_ops();
  EXPECT_TRUE(shortcuts_.press(acc("Alt+Space")));
  EXPECT_TRUE(windows_.is_visible("quick-ask"));
  EXPECT_TRUE(shortcuts_.press(acc("Alt+Space")));
  EXPECT_FALSE(windows_.is_visible("quick-ask"));
  const auto ops = windows_.ops_of("quick-ask");
  EXPECT_NE(std::find(ops.begin(), ops.end(), "center"), ops.end());

  // Alt+S as the writing shortcut runs the writing action, not the overlay.
  ASSERT_TRUE(h->register_shortcuts({"Alt+S", "Alt+Space", "Alt+V", "F12"}));
  front_ = 7;
  EXPECT_TRUE(shortcuts_.press(acc("Alt+S")));
  EXPECT_EQ(calls_.take(), std::vector<std::string>{"writing Alt+S 7"});

  // A release alone does nothing.
  h->handle_global_shortcut(acc("Alt+S"), host::ShortcutState::released);
  EXPECT_TRUE(calls_.take().empty());
}

// Windows' RegisterHotKey reports presses only: every feature runs from the press alone.
TEST_F(HotkeysTest, ABackEndWithoutReleasesServesEveryPress) {
  shortcuts_.set_reports_releases(false);
  auto h = make(all_features());
  ASSERT_TRUE(h->register_shortcuts(kAltV));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(shortcuts_.press(acc("Alt+R")));
    EXPECT_TRUE(shortcuts_.press(acc("Alt+V")));
  }
  EXPECT_EQ(calls_.take(), (std::vector<std::string>{"writing Alt+R 42", "voice 42",
                                                     "writing Alt+R 42", "voice 42"}));
}

TEST_F(HotkeysTest, VoiceAndQuickAskFailuresAreLogged) {
  auto h = make(all_features());
  ASSERT_TRUE(h->register_shortcuts(kAltV));
  log::Capture logs;
  front_.reset();
  shortcuts_.press(acc("Alt+V"));
  EXPECT_TRUE(logs.contains(Level::error, kTarget,
                            "Could not open bilingual voice input: Tovra could not identify the "
                            "app that should receive the voice text."));
  front_ = 3;
  voice_error_ = "The bilingual voice window is unavailable.";
  shortcuts_.press(acc("Alt+V"));
  EXPECT_TRUE(logs.contains(Level::error, kTarget,
                            "Could not open bilingual voice input: The bilingual voice window "
                            "is unavailable."));
  EXPECT_EQ(calls_.take(), std::vector<std::string>{"voice 3"});

  ASSERT_TRUE(windows_.destroy("quick-ask"));
  shortcuts_.press(acc("Alt+Space"));
  EXPECT_TRUE(logs.contains(Level::error, kTarget, "Quick Ask window was not found"));
}

TEST_F(HotkeysTest, ThePhoneticShortcutAlternatesAndFlipsOnlyOnSuccess) {
  auto h = make(all_features());
  ASSERT_TRUE(h->register_shortcuts(kAltV));
  const auto f12 = acc("F12");
  shortcuts_.press(f12);
  shortcuts_.press(f12);
  shortcuts_.press(f12);
  EXPECT_EQ(calls_.take(), (std::vector<std::string>{"start", "stop", "start"}));
  EXPECT_TRUE(h->phonetic_hotkey_on());
  shortcuts_.press(f12);
  EXPECT_FALSE(h->phonetic_hotkey_on());

  start_error_ = "no engine";
  shortcuts_.press(f12);
  EXPECT_FALSE(h->phonetic_hotkey_on());
  start_error_.reset();
  shortcuts_.press(f12);
  EXPECT_EQ(calls_.take(), (std::vector<std::string>{"stop", "start", "start"}));
  EXPECT_TRUE(h->phonetic_hotkey_on());
}

TEST_F(HotkeysTest, ThePhoneticShortcutFollowsTheRealTypingState) {
  bool typing_on = true; // turned on by the floating bar
  auto features = all_features();
  features.phonetic_typing_on = [&] { return typing_on; };
  auto h = make(std::move(features));
  ASSERT_TRUE(h->register_shortcuts(kAltV));
  shortcuts_.press(acc("F12"));
  EXPECT_EQ(calls_.take(), std::vector<std::string>{"stop"});
}

TEST_F(HotkeysTest, ShortcutsWithAFeatureUnsetRefuseToStart) {
  auto features = all_features();
  features.open_voice = nullptr;
  EXPECT_DEATH(Hotkeys({}, std::move(features)), "the shortcuts were made without open_voice");
}

TEST_F(HotkeysTest, TheKeyHookSwallowsOnlyRealPressesOfItsKey) {
  auto h = make(all_features());
  ASSERT_TRUE(h->register_shortcuts(kDefaults));
  ASSERT_TRUE(hooks_.wait_installed(1));
  using V = host::HookVerdict;
  EXPECT_EQ(hooks_.send({.down = true}), V::swallow);
  EXPECT_EQ(hooks_.send({.down = true, .modifiers = host::Modifier::alt}), V::swallow);
  EXPECT_EQ(hooks_.send({.down = false}), V::pass);
  EXPECT_EQ(hooks_.send({.down = true, .injected = true}), V::pass);
  front_.reset();
  log::Capture logs;
  EXPECT_EQ(hooks_.send({.down = true}), V::swallow);
  EXPECT_TRUE(logs.contains(Level::info, kTarget, "F1 hook triggered, opening voice input"));
  EXPECT_EQ(calls_.take(), (std::vector<std::string>{"voice 42", "voice 42"}));
}

TEST_F(HotkeysTest, TheKeyHookFollowsTheVoiceKeyAndSurvivesFailures) {
  auto h = make(all_features());
  // A bare F2 to F12, and F1 written with spaces, are served like F1.
  ASSERT_TRUE(h->register_shortcuts({"Alt+R", "Alt+Space", "F8", "F12"}));
  ASSERT_TRUE(hooks_.wait_installed(1));
  EXPECT_EQ(hooks_.installed(), std::vector<std::string>{"F8"});
  ASSERT_TRUE(h->register_shortcuts({"Alt+R", "Alt+Space", " F1", "F12"}));
  ASSERT_TRUE(hooks_.wait_installed(1));
  EXPECT_EQ(hooks_.installed(), std::vector<std::string>{"F1"});

  // A hook that cannot install is logged and marked stopped; the next sync tries again.
  h->stop_voice_key_hook();
  ASSERT_TRUE(hooks_.wait_installed(0));
  hooks_.fail_next_install("F1 is already taken by another program.");
  log::Capture logs;
  h->sync_voice_key_hook("F1");
  for (int i = 0; i < 500 && h->voice_key_hook_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(h->voice_key_hook_running());
  EXPECT_TRUE(logs.contains(Level::error, "tovk_lib::hotkey::f1_hook",
                            "f1_hook: the key hook could not be installed: F1 is already taken "
                            "by another program."));
  h->sync_voice_key_hook("F1");
  EXPECT_TRUE(hooks_.wait_installed(1));
}

// At the program's end the shortcuts go back to the desktop and no press starts anything,
// while a registration still in flight (a settings save) ends normally.
TEST_F(HotkeysTest, AfterTheEndNoPressStartsAnything) {
  auto h = make(all_features());
  ASSERT_TRUE(h->register_shortcuts(kDefaults));
  ASSERT_TRUE(hooks_.wait_installed(1));
  h->stop_dispatch();
  EXPECT_TRUE(shortcuts_.active().empty());
  ASSERT_TRUE(hooks_.wait_installed(0));
  ASSERT_TRUE(h->register_shortcuts({"Alt+T", "Alt+Space", "F1", "F12"}));
  EXPECT_EQ(hooks_.made().size(), 1u) << "the key hook started again";
  for (const char *key : {"Alt+T", "Alt+Space", "F12", "Alt+S"})
    h->handle_global_shortcut(acc(key), host::ShortcutState::pressed);
  EXPECT_TRUE(calls_.take().empty());
  EXPECT_FALSE(windows_.state("quick-ask")->visible);
}

TEST_F(HotkeysTest, NoHookBeforeSetupHandsItOver) {
  HotkeyServices s;
  s.shortcuts = &shortcuts_;
  s.key_hook = hooks_.factory();
  Hotkeys h(std::move(s), all_features());
  ASSERT_TRUE(h.register_shortcuts(kDefaults));
  EXPECT_FALSE(h.voice_key_hook_running());
  EXPECT_TRUE(hooks_.made().empty());
}

// Starts and stops race the hook threads' own ends: one hook at most, always stoppable.
TEST_F(HotkeysTest, HookHandOversStaySingleAndStoppable) {
  auto h = make(all_features());
  std::atomic<bool> done{false};
  std::thread presser([&] {
    while (!done)
      (void)hooks_.send({.down = true});
  });
  for (int i = 0; i < 60; ++i) {
    switch (i % 3) {
    case 0:
      h->sync_voice_key_hook("F1");
      break;
    case 1:
      h->sync_voice_key_hook(i % 2 ? "F2" : "F1");
      break;
    default:
      h->stop_voice_key_hook();
    }
    EXPECT_LE(hooks_.installed().size(), 1u);
  }
  h->sync_voice_key_hook("F3");
  EXPECT_TRUE(hooks_.wait_installed(1));
  EXPECT_EQ(hooks_.installed(), std::vector<std::string>{"F3"});
  h->stop_voice_key_hook();
  EXPECT_TRUE(hooks_.wait_installed(0));
  done = true;
  presser.join();
}

} // namespace
} // namespace tovk::hotkey
