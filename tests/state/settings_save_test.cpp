#include "state/settings_save.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/event_recorder.h"
#include "fakes/secret_store_fake.h"
#include "fakes/window_host_fake.h"
#include "host/window_labels.h"
#include "shell/windows.h"
#include "state/events.h"
#include "store_fixture.h"
#include "support/log.h"

namespace tovk {
namespace {

using nlohmann::json;
using Ops = std::vector<std::string>;

// Registration as the shell does it: a refused set leaves the previous one in force.
struct FakeRegistrar {
  std::vector<ShortcutTexts> calls;
  std::optional<ShortcutTexts> registered;
  std::optional<std::string> refuse; // the next calls fail with this text

  std::expected<void, std::string> operator()(const ShortcutTexts &texts) {
    calls.push_back(texts);
    if (refuse)
      return std::unexpected(*refuse);
    registered = texts;
    return {};
  }
};

// The record the settings screen sends when the user changed nothing of a fresh store.
json screen_record() {
  return json::parse(write_settings_json(AppSettings{}));
}

class SettingsSaveTest : public testing::StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(windows.declare({.label = std::string(host::windows::TOVK_BAR)}));
    windows.clear_ops();
  }

  SettingsSaveServices services() {
    SettingsSaveServices s{events};
    s.hooks.register_shortcuts = [this](const ShortcutTexts &t) { return registrar(t); };
    // The tray is told every save; the bar moves as the program's after-save hook moves it.
    s.hooks.after_save = [this](const AppSettings &before, const AppSettings &after) {
      tray_languages.push_back(after.ui_language);
      if (before.show_tovk_bar != after.show_tovk_bar)
        shell::apply_bar_switch(windows, monitors, after.show_tovk_bar);
    };
    return s;
  }
  // The save_settings command: its argument read as the command table reads it, then saved.
  std::expected<json, std::string> save(json record) {
    return save_args({{"settings", std::move(record)}});
  }
  std::expected<json, std::string> save_args(const json &args) {
    auto settings =
        tovk::json::CommandArgs("save_settings", args).get("settings", app_settings_from_value);
    if (!settings)
      return std::unexpected(settings.error());
    if (auto saved = persist_settings(services(), std::move(*settings)); !saved)
      return std::unexpected(saved.error());
    return json(nullptr);
  }
  // The file can no longer be replaced: a folder stands in its place.
  void break_the_file() {
    std::filesystem::remove(settings_file());
    std::filesystem::create_directories(settings_file());
  }

  fakes::InlineLoop loop;
  fakes::FakeMonitors monitors;
  fakes::FakeWindowHost windows{loop, monitors};
  fakes::EventRecorder events;
  FakeRegistrar registrar;
  std::vector<std::string> tray_languages;
};

TEST(NormalizeForSave, TrimsClampsAndKeepsValuesWithinTheirSets) {
  AppSettings s;
  s.groq_api_key = " gsk-1\n";
  s.profile_name = " \u3000 ";
  s.hotkey = "\tAlt+R ";
  s.voice_hotkey = "  ";
  s.priority_order = {"explain"};
  s.theme = "Dark";
  s.ui_language = "BN";
  s.voice_primary_language = "English";
  s.prompt_style = "Concise";
  normalize_for_save(s);
  EXPECT_EQ(s.groq_api_key, "gsk-1");
  EXPECT_EQ(s.profile_name, "Veltrin");
  EXPECT_EQ(s.hotkey, "Alt+R");
  EXPECT_EQ(s.voice_hotkey, ""); // refused by the registration, not replaced here
  // humanize was missing and polish not yet kept: it goes first, the rest in default order.
  EXPECT_EQ(s.priority_order,
            (std::vector<std::string>{"humanize", "explain", "polish", "formalize", "informalize",
                                      "expand", "contract", "translate_bn", "email_writer"}));
  EXPECT_EQ(s.theme, "auto");
  EXPECT_EQ(s.ui_language, "en");
  EXPECT_EQ(s.voice_primary_language, "bangla");
  EXPECT_EQ(s.prompt_style, "ide");

  const struct {
    float in, out;
  } kDelays[] = {{0.05f, 0.1f},
                 {5.0f, 2.0f},
                 {-3.0f, 0.1f},
                 {0.3f, 0.3f},
                 {std::numeric_limits<float>::infinity(), 0.5f},
                 {-std::numeric_limits<float>::infinity(), 0.5f},
                 {std::nanf(""), 0.5f}};
  for (const auto &d : kDelays) {
    AppSettings t;
    t.auto_select_delay = d.in;
    normalize_for_save(t);
    EXPECT_EQ(t.auto_select_delay, d.out) << d.in;
  }
}

TEST_F(SettingsSaveTest, ASaveStoresTheNormalisedRecordAndTellsEveryWindow) {
  settings_store().set("hotkey", "Alt+R");
  json record = screen_record();
  record["hotkey"] = " Alt+R "; // equal to the stored text once trimmed
  record["profile_name"] = "  Rumi ";
  record["auto_select_delay"] = 0.3;
  record["theme"] = "Dark";
  record["show_translation_card"] = false;

  EXPECT_EQ(save(record), json(nullptr)); // the answer is null, never the record
  EXPECT_TRUE(registrar.calls.empty());   // shortcuts unchanged: nothing registered

  const json file = read_settings_file();
  for (std::string_view key :
       {"groq_api_key", "profile_name", "priority_order", "preview_panel", "hotkey", "prompt_style",
        "run_at_startup", "auto_select_delay", "custom_prompts", "theme", "ui_language",
        "quick_ask_hotkey", "voice_hotkey", "phonetic_hotkey", "quick_ask_close_on_blur",
        "show_tovk_bar", "show_translation_card", "voice_primary_language"})
    EXPECT_TRUE(file.contains(key)) << key;
  EXPECT_EQ(file["hotkey"], "Alt+R");
  EXPECT_EQ(file["profile_name"], "Rumi");
  EXPECT_EQ(file["theme"], "auto");
  EXPECT_EQ(file["auto_select_delay"], json(0.30000001192092896));
  EXPECT_TRUE(testing::is_owner_only(settings_file()));

  const AppSettings saved = *load_settings();
  EXPECT_EQ(saved.profile_name, "Rumi");
  EXPECT_FALSE(saved.show_translation_card);
  EXPECT_EQ(events.payloads(std::string(SETTINGS_CHANGED_EVENT)),
            std::vector<std::string>{write_settings_json(saved)});
  EXPECT_EQ(tray_languages, std::vector<std::string>{"en"}); // relabelled on every save
  EXPECT_TRUE(windows.ops().empty());                        // the bar's switch did not change
}

TEST_F(SettingsSaveTest, EventFailuresDoNotFailTheSave) {
  events.fail_with("no pages");
  json record = screen_record();
  record["ui_language"] = "bn";
  EXPECT_EQ(save(record), json(nullptr));
  EXPECT_EQ(tray_languages, std::vector<std::string>{"bn"});
  EXPECT_EQ(load_settings()->ui_language, "bn");
}

TEST_F(SettingsSaveTest, ChangedShortcutsAreRegisteredAsOneSetBeforeAnythingIsWritten) {
  // voice_hotkey is absent from the store: "F1" counts as unchanged.
  json record = screen_record();
  EXPECT_EQ(save(record), json(nullptr));
  EXPECT_TRUE(registrar.calls.empty());

  record["quick_ask_hotkey"] = "Control+Space ";
  EXPECT_EQ(save(record), json(nullptr));
  const ShortcutTexts wanted = {"Alt+R", "Control+Space", "F1", "F12"};
  EXPECT_EQ(registrar.calls, std::vector<ShortcutTexts>{wanted});
  EXPECT_EQ(read_settings_file()["quick_ask_hotkey"], "Control+Space");

  // Refused (an empty shortcut, a key taken by another program): the text is the answer,
  // nothing is written, nothing is announced.
  registrar.refuse = "Writing shortcut 'Alt+Q' is already in use. Please choose a different "
                     "shortcut.";
  events.clear();
  tray_languages.clear();
  const json before = read_settings_file();
  record["hotkey"] = "Alt+Q";
  record["profile_name"] = "Changed";
  EXPECT_EQ(save(record), std::unexpected(*registrar.refuse));
  EXPECT_EQ(read_settings_file(), before);
  EXPECT_EQ(load_settings()->profile_name, "Veltrin");
  EXPECT_EQ(registrar.registered, wanted);
  EXPECT_TRUE(events.events().empty());
  EXPECT_TRUE(tray_languages.empty());
}

// The keyring holding the key is locked: the pages get "" and are told why, and a save of
// anything else (the theme) keeps the stored key until the user clears it.
TEST_F(SettingsSaveTest, AKeyInALockedKeyringIsHiddenNeverCleared) {
  auto secrets = std::make_shared<fakes::FakeSecretStore>();
  secrets->put(std::string(API_KEY_SECRET_NAME), "gsk-locked");
  secrets->fail_with(std::string(host::SECRET_LOCKED));
  install_secret_store(secrets);
  const json shown = json::parse(*get_settings());
  EXPECT_EQ(shown["groq_api_key"], "");
  EXPECT_EQ(api_key_state(), ApiKeyState::locked);

  json record = shown;
  record["theme"] = "dark";
  ASSERT_EQ(save(record), json(nullptr));
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-locked");
  EXPECT_EQ(read_settings_file()["groq_api_key"], "");

  // Unlocked: the key reads again, and a "" in the record that held it is the user's choice.
  secrets->fail_with(std::nullopt);
  json unlocked = json::parse(*get_settings());
  EXPECT_EQ(unlocked["groq_api_key"], "gsk-locked");
  EXPECT_EQ(api_key_state(), ApiKeyState::readable);
  unlocked["groq_api_key"] = "";
  ASSERT_EQ(save(unlocked), json(nullptr));
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), std::nullopt);
}

// Pages read the settings while the key is hidden (its lookup under way at start, or the
// keyring locked until the user unlocks it); then another page is given the key. The first
// page's record saved back (another setting changed) keeps the key, however late it comes,
// and the windows are told the key; only a page that held the key removes it by clearing it.
TEST_F(SettingsSaveTest, OnlyARecordThatHeldTheKeyRemovesIt) {
  const struct {
    const char *name;
    bool locked;
  } kCases[] = {{"lookup under way", false}, {"locked keyring", true}};
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    reset_settings_for_tests();
    store::reset_stores_for_tests(&clock_);
    std::filesystem::remove_all(settings_file().parent_path());
    events.clear();
    auto secrets = std::make_shared<fakes::FakeSecretStore>();
    secrets->put(std::string(API_KEY_SECRET_NAME), "gsk-stored");
    std::vector<std::thread> lookups;
    install_secret_store(
        secrets, [&](std::function<void()> task) { lookups.emplace_back(std::move(task)); });
    const auto lookups_end = [&] {
      for (auto &t : lookups)
        t.join();
      lookups.clear();
    };
    if (c.locked)
      secrets->fail_with(std::string(host::SECRET_LOCKED));
    else
      secrets->hold(true);

    const json first = json::parse(*get_settings());
    EXPECT_EQ(first["groq_api_key"], "");
    if (c.locked) {
      lookups_end();
      secrets->fail_with(std::nullopt); // the user unlocks the keyring
      (void)get_settings();             // still hidden; looks again
    } else {
      ASSERT_TRUE(secrets->wait_for_calls(1));
      secrets->hold(false);
    }
    lookups_end();
    json second = json::parse(*get_settings());
    ASSERT_EQ(second["groq_api_key"], "gsk-stored");

    json changed = first;
    changed["profile_name"] = "Renamed";
    ASSERT_EQ(save(changed), json(nullptr));
    EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-stored");
    const json file = read_settings_file();
    EXPECT_EQ(file["groq_api_key"], "");
    EXPECT_EQ(file["profile_name"], "Renamed");
    EXPECT_FALSE(file.contains("groq_api_key_hidden"));
    const auto told = events.payloads(SETTINGS_CHANGED_EVENT);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(json::parse(told.back())["groq_api_key"], "gsk-stored");
    EXPECT_EQ(load_settings()->groq_api_key, "gsk-stored");

    second["groq_api_key"] = "";
    ASSERT_EQ(save(second), json(nullptr));
    EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), std::nullopt);
    lookups_end();
  }
}

// A secret service waiting on a prompt nobody answers (a keyring that must first be created
// or unlocked): the pages get what is known at once and hear the rest when the lookup or
// move ends; one that gives up keeps the key in the owner-only file and is not asked again
// this run, so a save answers at once.
TEST_F(SettingsSaveTest, TheSecretServiceNeverHoldsUpThePagesAndAGiveUpKeepsTheKeyInTheFile) {
  struct Case {
    const char *name;
    std::optional<std::string> in_file;
    std::optional<std::string> error; // of the service once it answers
    std::string shown_at_once, told_after;
    std::optional<std::string> stored; // in the secret store afterwards
  };
  const Case kCases[] = {
      {"lookup", std::nullopt, std::nullopt, "", "gsk-stored", "gsk-stored"},
      {"move", "gsk-plain", std::nullopt, "gsk-plain", "gsk-plain", "gsk-plain"},
      {"move given up", "gsk-plain", std::string(host::SECRET_NO_ANSWER), "gsk-plain", "gsk-plain",
       "gsk-stored"},
      {"lookup given up", std::nullopt, std::string(host::SECRET_NO_ANSWER), "", "", "gsk-stored"},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    reset_settings_for_tests();
    store::reset_stores_for_tests(&clock_);
    std::filesystem::remove_all(settings_file().parent_path());
    if (c.in_file)
      write_settings_file({{"groq_api_key", *c.in_file}});
    auto secrets = std::make_shared<fakes::FakeSecretStore>();
    secrets->put(std::string(API_KEY_SECRET_NAME), "gsk-stored");
    secrets->fail_with(c.error);
    std::vector<std::thread> lookups;
    install_secret_store(
        secrets, [&](std::function<void()> task) { lookups.emplace_back(std::move(task)); });
    std::mutex told_mutex;
    std::vector<std::string> told;
    on_api_key_settled([&](const AppSettings &settings) {
      std::lock_guard lock(told_mutex);
      told.push_back(settings.groq_api_key);
    });
    log::Capture capture;

    secrets->hold(true); // the prompt is up
    EXPECT_EQ(json::parse(*get_settings())["groq_api_key"], c.shown_at_once);
    EXPECT_EQ(api_key_state(), ApiKeyState::readable);
    ASSERT_TRUE(secrets->wait_for_calls(1));
    secrets->hold(false);
    for (auto &t : lookups)
      t.join();
    lookups.clear();
    EXPECT_EQ(told, std::vector<std::string>{c.told_after});
    EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), c.stored);
    if (c.in_file) {
      EXPECT_EQ(read_settings_file()["groq_api_key"], c.error ? *c.in_file : "");
      EXPECT_TRUE(testing::is_owner_only(settings_file()));
    }

    // A save answers; after a give-up it goes straight to the file, the service unasked.
    const std::size_t calls = secrets->calls();
    json record = json::parse(*get_settings());
    record["groq_api_key"] = "gsk-typed";
    EXPECT_EQ(save(record), json(nullptr));
    if (c.error) {
      EXPECT_EQ(secrets->calls(), calls);
      EXPECT_EQ(api_key_state(), ApiKeyState::kept_in_file);
      EXPECT_EQ(read_settings_file()["groq_api_key"], "gsk-typed");
      EXPECT_TRUE(testing::is_owner_only(settings_file()));
      EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-stored");
      EXPECT_EQ(read_api_key(settings_store()), "gsk-typed");
    } else {
      EXPECT_EQ(read_settings_file()["groq_api_key"], "");
      EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-typed");
    }
    int gave_up = 0;
    for (const auto &r : capture.records()) {
      EXPECT_EQ(r.message.find("gsk-"), std::string::npos) << r.message;
      gave_up += r.message.find("did not") != std::string::npos &&
                 r.message.find("in time") != std::string::npos &&
                 r.message.find("stays where it was") != std::string::npos;
    }
    EXPECT_EQ(gave_up, c.error ? 1 : 0);
    for (auto &t : lookups)
      t.join();
    on_api_key_settled(nullptr);
  }
}

TEST_F(SettingsSaveTest, AFileThatCannotBeWrittenPutsBackTheRecordAndTheShortcuts) {
  auto secrets = std::make_shared<fakes::FakeSecretStore>();
  install_secret_store(secrets);
  json record = screen_record();
  record["groq_api_key"] = "gsk-old";
  record["profile_name"] = "Before";
  ASSERT_EQ(save(record), json(nullptr));
  registrar.calls.clear();
  events.clear();
  tray_languages.clear();
  const AppSettings previous = *load_settings();

  break_the_file();
  record["groq_api_key"] = "gsk-new";
  record["profile_name"] = "After";
  record["hotkey"] = "Alt+Q";
  record["show_tovk_bar"] = true;
  auto answer = save(record);
  ASSERT_FALSE(answer.has_value());
  EXPECT_TRUE(answer.error().starts_with("Could not write ")) << answer.error();

  // Registered anew, then the stored set again.
  EXPECT_EQ(registrar.calls, (std::vector<ShortcutTexts>{{"Alt+Q", "Alt+Space", "F1", "F12"},
                                                         {"Alt+R", "Alt+Space", "F1", "F12"}}));
  EXPECT_EQ(registrar.registered, (ShortcutTexts{"Alt+R", "Alt+Space", "F1", "F12"}));
  EXPECT_EQ(*load_settings(), previous);
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-old");
  EXPECT_TRUE(events.events().empty());
  EXPECT_TRUE(tray_languages.empty());
  EXPECT_TRUE(windows.ops().empty());

  // Without a shortcut change the failed save registers nothing.
  registrar.calls.clear();
  record["hotkey"] = "Alt+R";
  EXPECT_FALSE(save(record).has_value());
  EXPECT_TRUE(registrar.calls.empty());
}

TEST_F(SettingsSaveTest, TheFloatingBarFollowsOnlyAChangeOfItsSwitch) {
  monitors.set_single(2000, 1000, 1.5);
  const std::string home = "set_position " + std::to_string(2000 - 630 - 20) + ",0 physical";
  const struct {
    bool before, after;
    std::optional<std::string> failing; // a window operation that fails
    Ops ops;
  } kCases[] = {
      {false, true, std::nullopt, {home, "show", "unminimize", "focus"}},
      {true, false, std::nullopt, {"hide"}},
      {true, true, std::nullopt, {}},
      {false, false, std::nullopt, {}},
      // Each failure is ignored and the steps after it still run.
      {false, true, "show", {home, "show", "unminimize", "focus"}},
  };
  for (const auto &c : kCases) {
    settings_store().set("show_tovk_bar", c.before);
    windows.set_visible(host::windows::TOVK_BAR, false);
    if (c.failing)
      windows.fail(*c.failing, std::string(host::windows::TOVK_BAR), "refused");
    windows.clear_ops();
    json record = screen_record();
    record["show_tovk_bar"] = c.after;
    EXPECT_EQ(save(record), json(nullptr)) << c.before << c.after;
    EXPECT_EQ(windows.ops_of(host::windows::TOVK_BAR), c.ops) << c.before << c.after;
    if (c.failing)
      windows.fail(*c.failing, std::string(host::windows::TOVK_BAR), std::nullopt);
  }

  // No primary monitor to be had: shown where it is.
  monitors.fail("no screen");
  settings_store().set("show_tovk_bar", false);
  windows.clear_ops();
  json record = screen_record();
  record["show_tovk_bar"] = true;
  EXPECT_EQ(save(record), json(nullptr));
  EXPECT_EQ(windows.ops_of(host::windows::TOVK_BAR), (Ops{"show", "unminimize", "focus"}));
}

TEST_F(SettingsSaveTest, BadArgumentsAreRefusedWithTheirTextAndWriteNothing) {
  const std::string prefix = "invalid args `settings` for command `save_settings`: ";
  json no_key = screen_record();
  no_key.erase("groq_api_key");
  json null_delay = screen_record();
  null_delay["auto_select_delay"] = nullptr;
  json text_flag = screen_record();
  text_flag["preview_panel"] = "true";
  json bad_order = screen_record();
  bad_order["priority_order"] = json::array({"polish", 3});
  json bad_mark = screen_record();
  bad_mark["groq_api_key_hidden"] = "yes";
  const struct {
    json args;
    std::string reason;
  } kCases[] = {
      {json::object(), "command save_settings missing required key settings"},
      {json(nullptr), "command save_settings missing required key settings"},
      {{{"settings", no_key}}, "missing field `groq_api_key`"},
      {{{"settings", null_delay}}, "invalid type: null, expected f32"},
      {{{"settings", text_flag}}, "invalid type: string \"true\", expected a boolean"},
      {{{"settings", bad_order}}, "invalid type: integer `3`, expected a string"},
      {{{"settings", bad_mark}}, "invalid type: string \"yes\", expected a boolean"},
      {{{"settings", json::array({"gsk"})}},
       "invalid length 1, expected struct AppSettings with 18 elements"},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(save_args(c.args), std::unexpected(prefix + c.reason)) << c.args.dump();
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
  EXPECT_TRUE(events.events().empty());
  EXPECT_TRUE(registrar.calls.empty());

  // Extra members are ignored; missing optional ones take the screen's defaults.
  json sparse = {
      {"groq_api_key", ""}, {"priority_order", json::array()}, {"preview_panel", true}, {"foo", 1}};
  EXPECT_EQ(save(sparse), json(nullptr));
  EXPECT_EQ(read_settings_file()["theme"], "dark");
  EXPECT_EQ(read_settings_file()["show_tovk_bar"], true);
}

TEST_F(SettingsSaveTest, AKeyThatCouldNotBeReadIsNeverClearedByASave) {
  auto secrets = std::make_shared<fakes::FakeSecretStore>();
  secrets->put(std::string(API_KEY_SECRET_NAME), "gsk-stored");
  install_secret_store(secrets);
  secrets->fail_with("the keyring is locked");
  json record = json::parse(*get_settings());
  EXPECT_EQ(record["groq_api_key"], ""); // what the screen shows
  secrets->fail_with(std::nullopt);

  record["profile_name"] = "Other";
  EXPECT_EQ(save(record), json(nullptr));
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-stored");
  EXPECT_EQ(read_settings_file()["groq_api_key"], "");
  EXPECT_EQ(load_settings()->groq_api_key, "gsk-stored");

  // A new key whose save fails leaves the stored one in place.
  break_the_file();
  record["groq_api_key"] = "gsk-typed";
  EXPECT_FALSE(save(record).has_value());
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-stored");
  std::filesystem::remove(settings_file());

  // Once it reads again, the user's own change goes through: a new key, then none (the page's
  // record holds a key from then on, and drops the hidden mark).
  EXPECT_EQ(save(record), json(nullptr));
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-typed");
  record.erase("groq_api_key_hidden");
  record["groq_api_key"] = "";
  EXPECT_EQ(save(record), json(nullptr));
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), std::nullopt);
}

} // namespace
} // namespace tovk
