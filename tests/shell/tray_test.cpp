#include "shell/tray.h"

#include <atomic>

#include <gtest/gtest.h>

#include "fakes/shell_fixture.h"
#include "fakes/shell_services_fake.h"
#include "shell/instance.h"

namespace tovk::shell {
namespace {

using nlohmann::json;
using Ops = std::vector<std::string>;

// Remembers the exit code it was asked to end with.
class RecordingLoop final : public host::EventLoop {
public:
  void post(std::function<void()> task) override { task(); }
  bool on_loop_thread() const override { return true; }
  int run() override { return 0; }
  void quit(int exit_code) override { quit_code = exit_code; }
  std::optional<int> quit_code;
};

class TrayTest : public testing::ShellFixture {
protected:
  RecordingLoop main_loop;
  Lifetime lifetime{main_loop};
};

// ---- Menu ----------------------------------------------------------------------------

TEST_F(TrayTest, MenuIsBanglaOnlyForExactlyBn) {
  const Ops ids = {"show", "toggle_bar", "settings", "restart", "quit"};
  const Ops english = {"Show Dashboard", "Toggle TOVK Bar", "Settings", "Restart Application",
                       "Quit"};
  const Ops bangla = {"ড্যাশবোর্ড দেখুন", "টিওভিকে বার টগল করুন", "সেটিংস", "পুনরায় চালু করুন", "বন্ধ করুন"};
  const struct {
    std::string_view language;
    const Ops &labels;
  } cases[] = {{"bn", bangla},     {"en", english},  {"BN", english},
               {"bn-BD", english}, {" bn", english}, {"", english}};
  for (const auto &c : cases) {
    fakes::FakeTray tray;
    ASSERT_TRUE(set_tray_language(tray, c.language)) << c.language;
    Ops got_ids, got_labels;
    for (const auto &item : tray.menu()) {
      got_ids.push_back(item.id);
      got_labels.push_back(item.label);
    }
    EXPECT_EQ(got_ids, ids) << c.language;
    EXPECT_EQ(got_labels, c.labels) << c.language;
  }
}

TEST_F(TrayTest, TrayFailureIsPassedOnUnchanged) {
  fakes::FakeTray tray;
  tray.fail_set_menu("no menu for you");
  auto set = set_tray_language(tray, "en");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), "no menu for you");
}

TEST_F(TrayTest, StoredLanguageIsTheStringValueElseEnglish) {
  const struct {
    const char *file; // settings.json, or null for none
    std::string want;
  } cases[] = {{R"({"ui_language":"bn"})", "bn"},
               {R"({"ui_language":"BN"})", "BN"},
               {R"({"ui_language":5})", "en"},
               {R"({"ui_language":null})", "en"},
               {nullptr, "en"}};
  for (const auto &c : cases) {
    store::reset_stores_for_tests(&clock);
    std::filesystem::remove(store_file("settings.json"));
    if (c.file)
      write_store("settings.json", c.file);
    EXPECT_EQ(stored_ui_language(app), c.want) << (c.file ? c.file : "none");
  }
  app.settings_store = "no/such/store";
  EXPECT_EQ(stored_ui_language(app), "en");
}

// ---- Menu choices and the icon -------------------------------------------------------

TEST_F(TrayTest, ShowAndIconBringMainUpWithoutUnminimising) {
  for (int i = 0; i < 2; ++i) {
    windows.set_minimized("main", true);
    windows.clear_ops();
    if (i == 0)
      handle_tray_menu_event(app, lifetime, "show");
    else
      handle_tray_icon_event(app);
    EXPECT_EQ(windows.ops_of("main"), (Ops{"show", "focus"})) << i;
    EXPECT_TRUE(windows.state("main")->visible);
    EXPECT_TRUE(windows.state("main")->minimized);
  }
  EXPECT_TRUE(events.events().empty());
}

TEST_F(TrayTest, SettingsShowsMainAndNavigatesEveryWindow) {
  windows.set_minimized("main", true);
  handle_tray_menu_event(app, lifetime, "settings");
  EXPECT_EQ(windows.ops_of("main"), (Ops{"show", "focus"}));
  EXPECT_EQ(events.events(),
            (std::vector<fakes::EventRecorder::Event>{{"", "navigate", R"("settings")"}}));

  // Failed window operations and a failed emit change nothing for the caller.
  windows.fail("show", "main", "gone");
  events.fail_with("no pages");
  handle_tray_menu_event(app, lifetime, "settings");

  events.fail_with(std::nullopt);
  events.clear();
  windows.fail("show", "main", std::nullopt);
  ASSERT_TRUE(windows.destroy("main"));
  handle_tray_menu_event(app, lifetime, "settings");
  EXPECT_TRUE(events.events().empty());
}

TEST_F(TrayTest, ToggleBarHidesAVisibleBarAndStoresIt) {
  write_store("settings.json", R"({"show_tovk_bar":true,"ui_language":"bn"})");
  windows.set_visible("tovk-bar", true);
  handle_tray_menu_event(app, lifetime, "toggle_bar");

  EXPECT_FALSE(windows.state("tovk-bar")->visible);
  EXPECT_EQ(read_store("settings.json")["show_tovk_bar"], json(false));
  const auto changed = events.payloads("settings-changed");
  ASSERT_EQ(changed.size(), 1u);
  const json record = json::parse(changed[0]);
  EXPECT_EQ(record["show_tovk_bar"], json(false));
  EXPECT_EQ(record["ui_language"], json("bn"));
}

TEST_F(TrayTest, ToggleBarBringsAHiddenBarBackHome) {
  monitors.set_single(1920, 1080, 1.0);
  windows.place("tovk-bar", {300, 400});
  handle_tray_menu_event(app, lifetime, "toggle_bar");

  const auto bar = windows.state("tovk-bar");
  EXPECT_TRUE(bar->visible);
  EXPECT_EQ(bar->position, (host::Point{1920 - 420 - 20, 0}));
  const Ops ops = windows.ops_of("tovk-bar");
  ASSERT_GE(ops.size(), 4u);
  EXPECT_EQ(Ops(ops.end() - 3, ops.end()), (Ops{"show", "unminimize", "focus"}));
  EXPECT_EQ(read_store("settings.json")["show_tovk_bar"], json(true));
  EXPECT_EQ(events.payloads("settings-changed").size(), 1u);
}

TEST_F(TrayTest, ToggleBarWithoutSettingsStillToggles) {
  app.settings_store = "no/such/store";
  handle_tray_menu_event(app, lifetime, "toggle_bar");
  EXPECT_TRUE(windows.state("tovk-bar")->visible);
  EXPECT_TRUE(events.events().empty());

  // A failed visibility query counts as hidden, so the bar is shown (again).
  windows.fail("visibility", "tovk-bar", "no answer");
  windows.clear_ops();
  handle_tray_menu_event(app, lifetime, "toggle_bar");
  EXPECT_TRUE(windows.state("tovk-bar")->visible);
}

TEST_F(TrayTest, QuitAndRestartEndTheLoopWithZeroAndSayWhy) {
  handle_tray_menu_event(app, lifetime, "nothing");
  EXPECT_FALSE(main_loop.quit_code);
  EXPECT_TRUE(windows.ops().empty());

  handle_tray_menu_event(app, lifetime, "restart");
  EXPECT_EQ(main_loop.quit_code, 0);
  EXPECT_EQ(lifetime.ending(), LoopEnd::restart);

  RecordingLoop other;
  Lifetime quitting{other};
  handle_tray_menu_event(app, quitting, "quit");
  EXPECT_EQ(other.quit_code, 0);
  EXPECT_EQ(quitting.ending(), LoopEnd::quit);
}

// What must happen while the loop runs (a capture giving the clipboard back) holds the loop
// until it lets go; a second way out meanwhile starts nothing again.
TEST_F(TrayTest, TheLoopEndsOnceTheWorkBeforeTheEndLetsGo) {
  int ends = 0;
  std::function<void()> let_go;
  lifetime.set_on_end([&] { ++ends; });
  lifetime.set_before_quit([&](std::function<void()> done) { let_go = std::move(done); });
  handle_tray_menu_event(app, lifetime, "quit");
  handle_tray_menu_event(app, lifetime, "restart");
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(main_loop.quit_code);
  ASSERT_TRUE(let_go);
  let_go();
  EXPECT_EQ(main_loop.quit_code, 0);
  EXPECT_EQ(lifetime.ending(), LoopEnd::restart);
}

// ---- Second launch -------------------------------------------------------------------

TEST_F(TrayTest, SecondLaunchBringsMainForwardOnceTheLoopIsThere) {
  fakes::FakeSingleInstance single;
  SecondLaunchRelay relay;
  auto guard = single.claim({{"tovk"}, "/"}, relay.handler());
  ASSERT_TRUE(guard && *guard);

  windows.set_minimized("main", true);
  // Arrives while start-up is still building: nothing yet, then handled once.
  ASSERT_TRUE(single.second_launch({{"tovk", "--silently"}, "/elsewhere"}));
  EXPECT_TRUE(windows.ops().empty());
  std::vector<host::LaunchRequest> seen;
  relay.attach(loop, [&](host::LaunchRequest request) {
    seen.push_back(request);
    handle_second_instance(app, request);
  });
  EXPECT_EQ(windows.ops_of("main"), (Ops{"show", "unminimize", "focus"}));
  EXPECT_FALSE(windows.state("main")->minimized);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].args, (Ops{"tovk", "--silently"}));

  ASSERT_TRUE(single.second_launch({{"tovk"}, "/"}));
  EXPECT_EQ(seen.size(), 2u);

  relay.detach();
  ASSERT_TRUE(single.second_launch({{"tovk"}, "/"}));
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(TrayTest, SecondLaunchWithoutMainDoesNothing) {
  ASSERT_TRUE(windows.destroy("main"));
  windows.clear_ops();
  handle_second_instance(app, {{"tovk"}, "/"});
  EXPECT_TRUE(windows.ops().empty());
}

TEST(InstanceIdTest, OneInstancePerDisplay) {
  const struct {
    std::optional<std::string_view> display;
    std::string want;
  } cases[] = {{std::nullopt, "com.tovk.app"},
               {"", "com.tovk.app"},
               {":0", "com.tovk.app-_0"},
               {"localhost:10.0", "com.tovk.app-localhost_10.0"},
               {"../x/y", "com.tovk.app-.._x_y"}};
  for (const auto &c : cases)
    EXPECT_EQ(instance_id(c.display), c.want) << c.display.value_or("none");
}

} // namespace
} // namespace tovk::shell
