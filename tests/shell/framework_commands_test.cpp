#include <filesystem>
#include <fstream>
#include <map>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fakes/clipboard_fake.h"
#include "fakes/secret_store_fake.h"
#include "fakes/shell_fixture.h"
#include "fakes/shell_services_fake.h"
#include "shell/page_commands.h"
#include "state/settings.h"

namespace tovk::shell {
namespace {

using Answer = std::expected<nlohmann::json, std::string>;
using nlohmann::json;

class FrameworkCommandsTest : public testing::ShellFixture {
protected:
  Answer call(std::string label, std::string command, json args = json::object()) {
    std::optional<Answer> answer;
    int replies = 0;
    answer_command(
        {std::move(label), std::move(command), std::move(args)},
        [&](std::expected<host::AnswerValue, std::string> a) {
          ++replies;
          answer = a ? Answer(json(std::move(*a))) : std::unexpected(a.error());
        },
        *current);
    EXPECT_EQ(replies, 1);
    return answer.value_or(std::unexpected(std::string("no answer")));
  }

  fakes::FakeLaunchAtLogin launch_at_login;
  fakes::FakeUrlOpener opener;
  fakes::FakeClipboard clipboard;
  fakes::FakeNotifier notifier;
  CommandServices services = [this] {
    CommandServices s{app, {}};
    s.ai.clipboard = &clipboard;
    s.launch_at_login = &launch_at_login;
    s.url_opener = &opener;
    s.notifier = &notifier;
    return s;
  }();
  const CommandServices *current = &services;
};

TEST(FrameworkCommandNames, OnlyNamesWithAColonAreFrameworkCommands) {
  EXPECT_TRUE(is_framework_command("window:hide"));
  EXPECT_TRUE(is_framework_command("autostart:enable"));
  EXPECT_FALSE(is_framework_command("get_settings"));
  EXPECT_FALSE(is_framework_command("ping"));
}

TEST_F(FrameworkCommandsTest, RefusesCallsOutsideTheSetWithoutActing) {
  const struct {
    const char *label;
    const char *command;
  } cases[] = {
      {"selection-overlay", "window:hide"}, // built after setup: holds nothing
      {"selection-overlay", "opener:open_url"},
      {"nowhere", "autostart:enable"}, // not a window of the program
      {"main", "window:set_size"},     // window command outside the set
      {"main", "window:set_position"},
      {"main", "shell:execute"}, // a group the set does not hold
      {"main", ":hide"},
      {"main", "window:"},
  };
  for (const auto &c : cases) {
    auto answer = call(c.label, c.command, {{"url", "https://example.com"}});
    ASSERT_FALSE(answer) << c.label << " " << c.command;
    EXPECT_EQ(answer.error(),
              fmt::format("Command {} not allowed on window {}", c.command, c.label));
  }
  EXPECT_TRUE(windows.ops().empty());
  EXPECT_TRUE(launch_at_login.calls().empty());
  EXPECT_TRUE(opener.opened().empty());
}

TEST_F(FrameworkCommandsTest, WindowActionsAndQueriesActOnTheCallingWindow) {
  EXPECT_EQ(call("quick-ask", "window:show"), json(nullptr));
  EXPECT_EQ(call("quick-ask", "window:is_visible"), json(true));
  EXPECT_EQ(call("quick-ask", "window:set_focus"), json(nullptr));
  EXPECT_EQ(call("quick-ask", "window:minimize"), json(nullptr));
  EXPECT_EQ(call("quick-ask", "window:hide"), json(nullptr));
  EXPECT_EQ(call("quick-ask", "window:is_visible"), json(false));
  EXPECT_EQ(
      windows.ops_of("quick-ask"),
      (std::vector<std::string>{"show", "visibility", "focus", "minimize", "hide", "visibility"}));
  EXPECT_TRUE(windows.ops_of("main").empty());

  windows.resize("main", {1200, 800});
  windows.place("main", {30, 40});
  EXPECT_EQ(call("main", "window:inner_size"), (json{{"width", 1200}, {"height", 800}}));
  EXPECT_EQ(call("main", "window:outer_position"), (json{{"x", 30}, {"y", 40}}));
  EXPECT_EQ(call("main", "window:scale_factor"), json(1.0));

  // A host failure is the page's error, not a success.
  windows.fail("hide", "main", "Window is gone");
  EXPECT_EQ(call("main", "window:hide").error(), "Window is gone");
  // A back-end without the action says so.
  EXPECT_EQ(call("main", "window:start_dragging").error(),
            "Window operation start_dragging is not supported");
}

TEST_F(FrameworkCommandsTest, MaximiseThemeAndTitleForPagesThatDrawTheirOwnFrame) {
  EXPECT_EQ(call("main", "window:is_maximized"), json(false));
  EXPECT_EQ(call("main", "window:toggle_maximize"), json(nullptr));
  EXPECT_EQ(call("main", "window:is_maximized"), json(true));
  EXPECT_EQ(call("main", "window:title"), json("Tovra"));

  EXPECT_EQ(call("main", "window:set_theme", {{"theme", "dark"}}), json(nullptr));
  EXPECT_EQ(windows.state("main")->theme, host::WindowTheme::dark);
  EXPECT_EQ(call("main", "window:set_theme", {{"theme", nullptr}}), json(nullptr));
  EXPECT_EQ(windows.state("main")->theme, std::nullopt);
  EXPECT_EQ(call("main", "window:set_theme", {{"theme", "sepia"}}).error(),
            "Unknown theme `sepia`: expected light or dark");
  EXPECT_EQ(windows.ops_of("main"),
            (std::vector<std::string>{"is_maximized", "toggle_maximize", "is_maximized",
                                      "set_theme dark", "set_theme none"}));
}

TEST_F(FrameworkCommandsTest, CloseTakesTheWindowsOwnCloseRoute) {
  ASSERT_TRUE(windows.show("main"));
  EXPECT_EQ(call("main", "window:close"), json(nullptr));
  // "main" is kept and only hidden, as when the user closes it.
  EXPECT_TRUE(windows.exists("main"));
  EXPECT_FALSE(windows.is_visible("main"));
}

TEST_F(FrameworkCommandsTest, LaunchAtLoginRoundTrip) {
  EXPECT_EQ(call("main", "autostart:is_enabled"), json(false));
  EXPECT_EQ(call("main", "autostart:enable"), json(nullptr));
  EXPECT_EQ(call("main", "autostart:is_enabled"), json(true));
  EXPECT_EQ(call("main", "autostart:disable"), json(nullptr));
  EXPECT_EQ(call("main", "autostart:is_enabled"), json(false));
  launch_at_login.fail("enable", "Could not write the entry");
  EXPECT_EQ(call("main", "autostart:enable").error(), "Could not write the entry");
  EXPECT_FALSE(launch_at_login.enabled());
}

TEST_F(FrameworkCommandsTest, OpensOnlyWebAddresses) {
  EXPECT_EQ(call("main", "opener:open_url", {{"url", "https://example.com/help"}}), json(nullptr));
  EXPECT_EQ(call("main", "opener:open_url", {{"url", "file:///etc/passwd"}}).error(),
            host::kUrlRefusedError);
  EXPECT_EQ(call("main", "opener:open_url").error(),
            "invalid args `url` for command `opener:open_url`: command opener:open_url missing "
            "required key url");
  EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://example.com/help"});
}

TEST_F(FrameworkCommandsTest, ClipboardAndNotifications) {
  EXPECT_EQ(call("main", "clipboard:write_text", {{"text", "আমি"}}), json(nullptr));
  EXPECT_EQ(call("main", "clipboard:read_text"), json("আমি"));
  EXPECT_EQ(call("main", "notification:notify", {{"title", "Tovra"}, {"body", "Saved"}}),
            json(nullptr));
  EXPECT_EQ(notifier.shown(),
            (std::vector<std::pair<std::string, std::string>>{{"Tovra", "Saved"}}));
}

TEST_F(FrameworkCommandsTest, StoreGetSetAndSave) {
  EXPECT_EQ(call("main", "store:get", {{"store", "ui.json"}, {"key", "lang"}}), json(nullptr));
  EXPECT_EQ(
      call("main", "store:set", {{"store", "ui.json"}, {"key", "lang"}, {"value", {1, "bn"}}}),
      json(nullptr));
  EXPECT_EQ(call("main", "store:get", {{"store", "ui.json"}, {"key", "lang"}}), json({1, "bn"}));
  EXPECT_EQ(call("main", "store:save", {{"store", "ui.json"}}), json(nullptr));
  EXPECT_EQ(read_store("ui.json"), (json{{"lang", {1, "bn"}}}));

  EXPECT_EQ(call("main", "store:get", {{"store", "../ui.json"}, {"key", "lang"}}).error(),
            "Invalid store name: ../ui.json");
  // A call missing its value changes nothing.
  EXPECT_FALSE(call("main", "store:set", {{"store", "ui.json"}, {"key", "lang"}}));
  EXPECT_EQ(call("main", "store:get", {{"store", "ui.json"}, {"key", "lang"}}), json({1, "bn"}));
}

// A name that is not a plain file name is refused before any file is opened, moved aside or
// written; the settings file in another case is still the settings record.
TEST_F(FrameworkCommandsTest, StoreNamesFromAPageStayInsideTheDataFolder) {
  const std::filesystem::path docs = root_ / "docs";
  std::filesystem::create_directories(docs);
  std::ofstream(docs / "thesis.docx") << "my thesis";
  write_store("settings.json", R"({"theme":"dark"})");
  const auto listing = [&] {
    std::map<std::filesystem::path, std::string> out;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root_)) {
      if (!entry.is_regular_file()) {
        out[entry.path()] = "(folder)";
        continue;
      }
      std::ifstream in(entry.path());
      out[entry.path()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  };
  const auto before = listing();
  for (const char *name : {"..\\..\\docs\\thesis.docx", "../../docs/thesis.docx", "C:\\x.json",
                           "x.json:alt", "settings.json.", "NUL.json", ""}) {
    SCOPED_TRACE(name);
    const std::string refused = fmt::format("Invalid store name: {}", name);
    EXPECT_EQ(call("main", "store:get", {{"store", name}, {"key", "theme"}}).error(), refused);
    EXPECT_EQ(
        call("main", "store:set", {{"store", name}, {"key", "theme"}, {"value", "x"}}).error(),
        refused);
    EXPECT_EQ(call("main", "store:save", {{"store", name}}).error(), refused);
  }
  EXPECT_EQ(listing(), before);
  EXPECT_TRUE(events.payloads("settings-changed").empty());

  // Through its record: normalised, saved and announced as a settings save.
  EXPECT_EQ(
      call("main", "store:set", {{"store", "SETTINGS.JSON"}, {"key", "theme"}, {"value", "Sepia"}}),
      json(nullptr));
  EXPECT_EQ(read_store("settings.json")["theme"], "auto");
  EXPECT_EQ(read_store("settings.json")["profile_name"], "Veltrin");
  EXPECT_EQ(events.payloads("settings-changed").size(), 1u);
  EXPECT_EQ(call("main", "store:get", {{"store", "Settings.Json"}, {"key", "theme"}}),
            json("auto"));
  reset_settings_for_tests();
}

TEST_F(FrameworkCommandsTest, TheApiKeySetThroughTheStoreGoesWhereASaveWouldPutIt) {
  auto secrets = std::make_shared<fakes::FakeSecretStore>();
  install_secret_store(secrets);
  const json set_key = {{"store", "settings.json"}, {"key", "groq_api_key"}, {"value", "gsk-1"}};
  EXPECT_EQ(call("main", "store:set", set_key), json(nullptr));
  EXPECT_EQ(call("main", "store:save", {{"store", "settings.json"}}), json(nullptr));
  EXPECT_EQ(read_store("settings.json")["groq_api_key"], "");
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-1");

  json not_text = set_key;
  not_text["value"] = 5;
  EXPECT_EQ(call("main", "store:set", not_text),
            std::unexpected(std::string("invalid args `value` for command `store:set`: invalid "
                                        "type: integer `5`, expected a string")));
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-1");
  reset_settings_for_tests();
}

TEST_F(FrameworkCommandsTest, StoreSetOnTheSettingsFileIsASettingsSave) {
  std::vector<std::pair<std::string, std::string>> saves; // the theme before and after
  app.settings_hooks.after_save = [&](const AppSettings &before, const AppSettings &after) {
    saves.emplace_back(before.theme, after.theme);
  };
  const auto set = [&](std::string key, json value) {
    return call("main", "store:set",
                {{"store", "settings.json"}, {"key", std::move(key)}, {"value", std::move(value)}});
  };
  EXPECT_EQ(set("theme", "dark"), json(nullptr));
  // Saved at once as the whole record, the after-save hook and every window told.
  const json file = read_store("settings.json");
  EXPECT_EQ(file["theme"], "dark");
  EXPECT_EQ(file["profile_name"], "Veltrin");
  const auto changed = events.payloads("settings-changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(json::parse(changed[0])["theme"], "dark");
  EXPECT_EQ(saves, (std::vector<std::pair<std::string, std::string>>{{"auto", "dark"}}));

  // Normalised as a save normalises; a value of the wrong type or an unknown key changes
  // nothing.
  EXPECT_EQ(set("theme", "Sepia"), json(nullptr));
  EXPECT_EQ(read_store("settings.json")["theme"], "auto");
  EXPECT_EQ(set("theme", 5).error(), "invalid args `value` for command `store:set`: invalid type: "
                                     "integer `5`, expected a string");
  EXPECT_EQ(set("no_such_setting", true).error(),
            "invalid args `value` for command `store:set`: unknown setting `no_such_setting`");
  EXPECT_EQ(read_store("settings.json")["theme"], "auto");
  EXPECT_EQ(events.payloads("settings-changed").size(), 2u);
  EXPECT_EQ(saves.size(), 2u);
  reset_settings_for_tests();
}

TEST_F(FrameworkCommandsTest, AllowedButUnbuiltCommandsSaySo) {
  CommandServices bare{app, {}};
  for (const char *command :
       {"window:destroy", "tray:set_icon", "notification:cancel", "global-shortcut:register"})
    EXPECT_EQ(call("main", command).error(), fmt::format("Command {} is not available", command));
  current = &bare; // no platform services: their commands are not available either
  EXPECT_EQ(call("main", "clipboard:read_text").error(),
            "Command clipboard:read_text is not available");
  EXPECT_EQ(call("main", "autostart:enable").error(), "Command autostart:enable is not available");
  EXPECT_TRUE(windows.exists("main"));
}

} // namespace
} // namespace tovk::shell
