#include "shell/windows.h"

#include <cmath>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fakes/shell_fixture.h"
#include "voice/dictation.h"

namespace tovk::shell {
namespace {

using host::Point;
using host::Size;
using host::WindowEventKind;
using nlohmann::json;
using Ops = std::vector<std::string>;

class WindowsTest : public testing::ShellFixture {};

TEST_F(WindowsTest, EveryDeclaredWindowStartsHiddenAndOnlyMainIsAnOrdinaryWindow) {
  EXPECT_EQ(windows.labels().size(), 8u);
  for (const host::WindowDef &def : declared_windows()) {
    auto s = windows.state(def.label);
    ASSERT_TRUE(s) << def.label;
    EXPECT_FALSE(s->visible) << def.label;
    EXPECT_FALSE(def.decorated) << def.label;
    const bool floating = def.label != "main";
    EXPECT_EQ(def.transparent, floating) << def.label;
    EXPECT_EQ(def.always_on_top, floating) << def.label;
    EXPECT_EQ(def.skip_taskbar, floating) << def.label;
    EXPECT_EQ(def.route, def.label == "main" ? "/" : "/#/" + def.label);
  }
}

// ---- Restoring the main window -------------------------------------------------------

struct RestoreCase {
  const char *name;
  double scale;
  const char *state; // window-state.json, or null for none
  Size logical_size;
  std::optional<Point> logical_position; // none: centred
};

const RestoreCase kRestoreCases[] = {
    {"no file at scale 1", 1.0, nullptr, {1200, 840}, std::nullopt},
    {"no file at scale 1.25", 1.25, nullptr, {1152, 734}, std::nullopt},
    {"no file at scale 1.5", 1.5, nullptr, {960, 620}, std::nullopt},
    {"stored exactly",
     1.0,
     R"({"width":1000.0,"height":700.0,"x":100.0,"y":50.0})",
     {1000, 700},
     Point{100, 50}},
    {"stored at scale 1.25",
     1.25,
     R"({"width":1000,"height":700,"x":500,"y":160})",
     {1000, 700},
     Point{500, 160}},
    {"off the top-left",
     1.0,
     R"({"width":1000,"height":700,"x":-8,"y":-8})",
     {1000, 700},
     std::nullopt},
    {"larger than the screen",
     1.0,
     R"({"width":2400,"height":1400,"x":10,"y":10})",
     {1920, 1080},
     std::nullopt},
    {"larger than the screen at the origin",
     1.0,
     R"({"width":2400,"height":1400,"x":0,"y":0})",
     {1920, 1080},
     Point{0, 0}},
    {"too small: fallback size, position checked against it",
     1.0,
     R"({"width":800,"height":700,"x":800,"y":100})",
     {1200, 840},
     std::nullopt},
    {"too small but the fallback fits",
     1.0,
     R"({"width":800,"height":700,"x":700,"y":100})",
     {1200, 840},
     Point{700, 100}},
    {"width as a string",
     1.0,
     R"({"width":"1000","height":700,"x":0,"y":0})",
     {1200, 840},
     Point{0, 0}},
    {"position missing", 1.0, R"({"width":1000,"height":700})", {1000, 700}, std::nullopt},
};

TEST_F(WindowsTest, RestoresMainFromTheStoredGeometryOrTheFallback) {
  for (const RestoreCase &c : kRestoreCases) {
    SCOPED_TRACE(c.name);
    store::reset_stores_for_tests(&clock);
    std::filesystem::remove(store_file(WINDOW_STATE_STORE));
    if (c.state)
      write_store(WINDOW_STATE_STORE, c.state);
    monitors.set_single(1920, 1080, c.scale);
    windows.clear_ops();

    restore_main_geometry(app, open(WINDOW_STATE_STORE));

    Ops want = {fmt::format("set_size {}x{} logical", c.logical_size.width, c.logical_size.height)};
    want.push_back(c.logical_position ? fmt::format("set_position {},{} logical",
                                                    c.logical_position->x, c.logical_position->y)
                                      : "center");
    EXPECT_EQ(windows.ops_of("main"), want);
  }
}

TEST_F(WindowsTest, WithoutAPrimaryMonitorTheScreenCountsAs1920By1080) {
  monitors.fail("no monitors");
  restore_main_geometry(app, open(WINDOW_STATE_STORE));
  EXPECT_EQ(windows.ops_of("main"), (Ops{"set_size 1200x840 logical", "center"}));
}

// ---- Start-up -------------------------------------------------------------------------

TEST_F(WindowsTest, FirstStartShowsMainCentredAndTheBarAtHome) {
  write_store("settings.json", R"({"show_tovk_bar":true})");
  ASSERT_TRUE(set_up_windows(app, false));
  EXPECT_EQ(windows.ops_of("main"), (Ops{"set_size 1200x840 logical", "center", "show", "focus",
                                         "set_permission_handler"}));
  EXPECT_EQ(windows.ops_of("tovk-bar"),
            (Ops{"set_position 1480,0 physical", "show", "set_permission_handler"}));
  for (const host::WindowDef &def : declared_windows())
    EXPECT_TRUE(windows.state(def.label)->has_permission_handler) << def.label;
}

TEST_F(WindowsTest, StartedSilentlyMainIsPlacedButHidden) {
  const char *with[] = {"/usr/bin/tovk", "--silently"};
  const char *without[] = {"/usr/bin/tovk", "--Silently", "--silently=1", "-silently"};
  EXPECT_TRUE(launched_silently(2, with));
  EXPECT_FALSE(launched_silently(4, without));

  write_store("settings.json", R"({"show_tovk_bar":"true"})");
  ASSERT_TRUE(set_up_windows(app, true));
  EXPECT_EQ(windows.ops_of("main"),
            (Ops{"set_size 1200x840 logical", "center", "set_permission_handler"}));
  EXPECT_EQ(windows.ops_of("tovk-bar"), (Ops{"set_permission_handler"}));
}

TEST_F(WindowsTest, AnUnreadableWindowStateIsMovedAsideAndTheFallbackUsed) {
  write_store(WINDOW_STATE_STORE, "{\"width\": 1000,");
  ASSERT_TRUE(set_up_windows(app, false));
  EXPECT_EQ(windows.ops_of("main")[0], "set_size 1200x840 logical");
  EXPECT_EQ(testing::aside_copies(store_file(WINDOW_STATE_STORE)).size(), 1u);
}

TEST_F(WindowsTest, PermissionFailuresAreLoggedAndStartUpGoesOn) {
  windows.fail("set_permission_handler", "quick-ask", "no web view");
  windows.fail("show", "main", "ignored");
  ASSERT_TRUE(set_up_windows(app, false));
  EXPECT_TRUE(windows.state("voice-input")->has_permission_handler);
}

// ---- Saving the main window ----------------------------------------------------------

TEST_F(WindowsTest, ResizeSavesTheLogicalGeometryOfAVisibleMain) {
  monitors.set_single(2400, 1500, 1.25);
  store::reset_stores_for_tests(&clock);
  ASSERT_TRUE(windows.destroy("main"));
  ASSERT_TRUE(windows.declare(declared_windows()[0]));
  ASSERT_TRUE(windows.show("main"));
  windows.resize("main", {1250, 875});
  windows.place("main", {125, 250});

  handle_window_event(app, {"main", WindowEventKind::resized});
  EXPECT_EQ(read_store(WINDOW_STATE_STORE),
            json::parse(R"({"width":1000.0,"height":700.0,"x":100.0,"y":200.0})"));
  // The page hears of it too, so a frame it draws can re-read the maximised state.
  EXPECT_EQ(events.events(), (std::vector<fakes::EventRecorder::Event>{
                                 {"main", std::string(WINDOW_RESIZED_EVENT), "null"}}));

  // A move changes only the place.
  windows.resize("main", {1500, 1000});
  windows.place("main", {0, 50});
  handle_window_event(app, {"main", WindowEventKind::moved});
  EXPECT_EQ(read_store(WINDOW_STATE_STORE),
            json::parse(R"({"width":1000.0,"height":700.0,"x":0.0,"y":40.0})"));
}

TEST_F(WindowsTest, HiddenMinimisedSmallOrUnreadableMainIsNotSaved) {
  // Hidden (a minimised window reports itself not visible).
  windows.resize("main", {1000, 700});
  handle_window_event(app, {"main", WindowEventKind::resized});
  handle_window_event(app, {"main", WindowEventKind::moved});
  EXPECT_FALSE(std::filesystem::exists(store_file(WINDOW_STATE_STORE)));

  ASSERT_TRUE(windows.show("main"));
  windows.resize("main", {899, 700}); // below the minimum
  handle_window_event(app, {"main", WindowEventKind::resized});
  EXPECT_FALSE(std::filesystem::exists(store_file(WINDOW_STATE_STORE)));

  windows.resize("main", {1000, 700});
  windows.fail("scale_factor", "main", "no monitor");
  handle_window_event(app, {"main", WindowEventKind::resized});
  EXPECT_FALSE(std::filesystem::exists(store_file(WINDOW_STATE_STORE)));
}

// ---- Close requests ------------------------------------------------------------------

TEST_F(WindowsTest, CloseRequestsHideEveryDeclaredWindow) {
  windows.set_event_handler(
      [this](const host::WindowEvent &e) { return handle_window_event(app, e); });
  for (const host::WindowDef &def : declared_windows()) {
    SCOPED_TRACE(def.label);
    ASSERT_TRUE(windows.show(def.label));
    EXPECT_TRUE(windows.request_close(def.label).prevent);
    EXPECT_TRUE(windows.exists(def.label));
    EXPECT_FALSE(windows.state(def.label)->visible);
  }
  // Only the dictation window's page hears of its close, to end the session it records.
  EXPECT_EQ(events.events(),
            (std::vector<fakes::EventRecorder::Event>{
                {"dictation-hud", std::string(voice::DICTATION_SESSION_STOP_EVENT), "null"}}));
}

TEST_F(WindowsTest, ClosingMainSavesItsGeometryEvenWhenTheHideFails) {
  windows.set_event_handler(
      [this](const host::WindowEvent &e) { return handle_window_event(app, e); });
  windows.resize("main", {1000, 700});
  windows.place("main", {30, 40});
  int told = 0;
  app.on_main_closed = [&] { ++told; };
  windows.fail("hide", "main", "hide refused");
  EXPECT_TRUE(windows.request_close("main").prevent);
  EXPECT_EQ(read_store(WINDOW_STATE_STORE),
            json::parse(R"({"width":1000.0,"height":700.0,"x":30.0,"y":40.0})"));
  // Only a main window that really went away asks for the no-tray hint.
  EXPECT_EQ(told, 0);
  windows.fail("hide", "main", std::nullopt);
  EXPECT_TRUE(windows.request_close("main").prevent);
  EXPECT_EQ(told, 1);
}

TEST_F(WindowsTest, ClosingTheVoiceWindowEndsItsSessionAndShowsTheTargetAgain) {
  windows.set_event_handler(
      [this](const host::WindowEvent &e) { return handle_window_event(app, e); });
  auto voice = app.voice();
  ASSERT_TRUE(voice::open_voice_session(voice, voice::AppWindow{"quick-ask", "prompt"}));
  ASSERT_TRUE(windows.hide("quick-ask"));
  EXPECT_TRUE(windows.request_close("voice-input").prevent);
  EXPECT_FALSE(sessions.active());
  EXPECT_FALSE(windows.state("voice-input")->visible);
  EXPECT_TRUE(windows.state("quick-ask")->visible);
}

TEST_F(WindowsTest, EveryHideIsHandedOnSoThatTheWindowsListeningEnds) {
  windows.set_event_handler(
      [this](const host::WindowEvent &e) { return handle_window_event(app, e); });
  std::vector<std::string> hidden;
  app.on_window_hidden = [&hidden](std::string_view label) { hidden.emplace_back(label); };
  auto voice = app.voice();
  ASSERT_TRUE(voice::open_voice_session(voice, voice::AppWindow{"quick-ask", "prompt"}));
  // Closed through the window manager, hidden by its page (Esc), destroyed.
  EXPECT_TRUE(windows.request_close("voice-input").prevent);
  ASSERT_TRUE(windows.hide("quick-ask"));
  ASSERT_TRUE(open_selection_overlay(app));
  ASSERT_TRUE(windows.destroy("selection-overlay"));
  EXPECT_EQ(hidden, (std::vector<std::string>{"voice-input", "quick-ask", "selection-overlay"}));
  // A hide that failed took nothing off the screen.
  windows.fail("hide", "main", "hide refused");
  EXPECT_FALSE(windows.hide("main"));
  EXPECT_EQ(hidden.size(), 3u);
}

TEST_F(WindowsTest, TheSelectionOverlayIsDestroyedOnCloseAndBuiltAgainOnRequest) {
  windows.set_event_handler(
      [this](const host::WindowEvent &e) { return handle_window_event(app, e); });
  monitors.set_single(2880, 1620, 1.5);
  ASSERT_TRUE(open_selection_overlay(app));
  auto overlay = windows.state("selection-overlay");
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(overlay->visible && overlay->focused);
  EXPECT_TRUE(overlay->def.transparent && overlay->def.always_on_top && overlay->def.fullscreen);
  EXPECT_EQ(overlay->def.size, (Size{1920, 1080}));
  EXPECT_FALSE(overlay->has_permission_handler);

  EXPECT_FALSE(windows.request_close("selection-overlay").prevent);
  EXPECT_FALSE(windows.exists("selection-overlay"));
  ASSERT_TRUE(open_selection_overlay(app));
  EXPECT_TRUE(windows.state("selection-overlay")->visible);
}

// ---- The floating bar ------------------------------------------------------------------

TEST_F(WindowsTest, BarSnapsToTheTopEdge150msAfterTheLastMove) {
  monitors.set({{"primary", {0, 40, 1920, 1080}, {0, 40, 1920, 1040}, 1.0},
                {"left", {-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1024}, 1.0}});
  windows.place("tovk-bar", {700, 500});
  handle_window_event(app, {"tovk-bar", WindowEventKind::moved});
  clock.advance(std::chrono::milliseconds(100));
  windows.place("tovk-bar", {720, 480});
  handle_window_event(app, {"tovk-bar", WindowEventKind::moved}); // postpones the snap
  clock.advance(std::chrono::milliseconds(149));
  EXPECT_EQ(windows.state("tovk-bar")->position, (Point{720, 480}));
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(windows.state("tovk-bar")->position, (Point{720, 40}));
  EXPECT_EQ(windows.ops_of("tovk-bar"), (Ops{"outer_position", "set_position 720,40 physical"}));

  // The snap's own move finds the bar in place.
  windows.clear_ops();
  handle_window_event(app, {"tovk-bar", WindowEventKind::moved});
  clock.advance(BAR_SNAP_DELAY);
  EXPECT_EQ(windows.ops_of("tovk-bar"), (Ops{"outer_position"}));
  EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(WindowsTest, BarStaysWhereItIsWhenThePrimaryMonitorIsUnknown) {
  windows.place("tovk-bar", {700, 500});
  monitors.fail("no monitors");
  handle_window_event(app, {"tovk-bar", WindowEventKind::moved});
  clock.advance(BAR_SNAP_DELAY);
  EXPECT_EQ(windows.state("tovk-bar")->position, (Point{700, 500}));
}

TEST(BarHomePosition, SitsOnTheTopEdgeInsetByTheScaledBarWidth) {
  const struct {
    host::PixelRect bounds;
    double scale;
    Point want;
  } cases[] = {
      {{0, 0, 1920, 1080}, 1.0, {1480, 0}},          {{0, 0, 1920, 1080}, 1.25, {1375, 0}},
      {{0, 0, 2880, 1620}, 1.5, {2230, 0}},          {{1920, 100, 1920, 1080}, 1.0, {3400, 100}},
      {{0, 0, 1920, 1080}, std::nan(""), {1900, 0}}, {{0, 0, 1920, 1080}, 1e300, {-2147481747, 0}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(host::bar_home_position({"m", c.bounds, c.bounds, c.scale}), c.want) << c.scale;
}

// ---- Commands --------------------------------------------------------------------------

TEST_F(WindowsTest, OpenMainDashboardHidesQuickActionsAndBringsMainUp) {
  ASSERT_TRUE(windows.show("contextual-menu"));
  windows.set_minimized("main", true);
  EXPECT_EQ(open_main_dashboard(app), json(nullptr));
  EXPECT_FALSE(windows.state("contextual-menu")->visible);
  EXPECT_EQ(windows.ops_of("main"), (Ops{"unminimize", "show", "focus"}));

  windows.clear_ops();
  windows.fail("unminimize", "main", "ignored");
  windows.fail("show", "main", "cannot show");
  EXPECT_EQ(open_main_dashboard(app).error(), "cannot show");
  EXPECT_EQ(windows.ops_of("main"), (Ops{"unminimize", "show"}));

  ASSERT_TRUE(windows.destroy("main"));
  EXPECT_EQ(open_main_dashboard(app), json(nullptr));
}

TEST_F(WindowsTest, ToggleBarShowsItWhereItWasAndHidesIt) {
  windows.place("tovk-bar", {300, 300});
  EXPECT_EQ(toggle_tovk_bar(app), json(true));
  EXPECT_EQ(windows.ops_of("tovk-bar"), (Ops{"visibility", "show", "unminimize", "focus"}));
  EXPECT_EQ(windows.state("tovk-bar")->position, (Point{300, 300}));
  EXPECT_EQ(toggle_tovk_bar(app), json(false));
  EXPECT_FALSE(windows.state("tovk-bar")->visible);
  EXPECT_FALSE(std::filesystem::exists(store_file("settings.json")));

  ASSERT_TRUE(windows.destroy("tovk-bar"));
  EXPECT_EQ(toggle_tovk_bar(app).error(), "tovk-bar window not found");
}

} // namespace
} // namespace tovk::shell
