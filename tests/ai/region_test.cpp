// The screen-region question: checks, capture and encoding, the vision request against the
// fake service, the answer in the result window, and every failure row.
#include "ai/region.h"
#include "fakes/command_call.h"

#include <gmock/gmock.h>

#include "desktop_fixture.h"
#include "host/backdrop.h"
#include "host/png_encode.h"
#include "state/history.h"
#include "support/base64.h"
#include "support/log.h"

namespace tovk::ai {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Shown = std::vector<std::pair<std::string, std::string>>;
using testing::kKey;

TEST(RegionArgument, ObjectOrArrayOfFourNumbers) {
  EXPECT_EQ(region_from_value({{"x", 1}, {"y", 2.5}, {"width", 30}, {"height", 40}}).value(),
            (Region{1, 2.5, 30, 40}));
  EXPECT_EQ(region_from_value(nlohmann::json::array({1, 2, 3, 4})).value(), (Region{1, 2, 3, 4}));
  EXPECT_EQ(region_from_value({{"x", 1}, {"y", 2}, {"width", 3}}).error(),
            "missing field `height`");
  EXPECT_EQ(region_from_value({{"x", "1"}, {"y", 2}, {"width", 3}, {"height", 4}}).error(),
            "invalid type: string \"1\", expected f64");
}

class RegionTest : public testing::DesktopAiTest {
protected:
  void SetUp() override {
    DesktopAiTest::SetUp();
    declare(SELECTION_OVERLAY);
    ASSERT_TRUE(windows.show(SELECTION_OVERLAY).has_value());
    windows.clear_ops();
  }
  std::vector<std::string> result_events() {
    std::vector<std::string> out;
    for (const auto &e : events.events())
      out.push_back(e.name + " " + e.payload);
    return out;
  }
};

TEST_F(RegionTest, AsksAboutTheCapturedAreaAndShowsTheAnswerBesideIt) {
  store_key();
  service.script(fakes::completion_answer("<think>look</think> A chart of sales.",
                                          fakes::usage_value(900, 20)));
  const auto before = session_tokens();
  auto done = fakes::call_ai_command(
      desktop_services(), "capture_region_and_ask_ai",
      {{"region", {{"x", 100}, {"y", 200}, {"width", 300}, {"height", 150}}}});
  ASSERT_TRUE(done) << done.error();

  ASSERT_EQ(screens.captures().size(), 1u);
  EXPECT_EQ(screens.captures()[0].x, 100);
  EXPECT_EQ(screens.captures()[0].width, 300);
  const auto image = press.image();
  ASSERT_TRUE(image);
  auto png = base64::decode(*image);
  ASSERT_TRUE(png);
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  EXPECT_FALSE(windows.exists(SELECTION_OVERLAY));

  const auto body = service.last_request().json();
  EXPECT_EQ(body["model"], CHAT_MODEL);
  EXPECT_EQ(body["temperature"], 0.2);
  EXPECT_EQ(body["max_tokens"], 1024);
  EXPECT_EQ(body["reasoning_effort"], "none");
  EXPECT_EQ(body["reasoning_format"], "hidden");
  EXPECT_EQ(body["messages"][0],
            (nlohmann::json{{"content", VISION_SYSTEM_PROMPT}, {"role", "system"}}));
  EXPECT_EQ(body["messages"][1]["content"][0]["text"], VISION_QUESTION);
  EXPECT_THAT(service.last_request().image_urls(), ElementsAre("data:image/png;base64," + *image));
  EXPECT_EQ(service.last_request().header("Authorization"), "Bearer " + std::string(kKey));

  EXPECT_EQ(
      press.result(),
      (ResultReadyPayload{"[Screen Capture]", "A chart of sales.", "explain", "groq-vision", {}}));
  EXPECT_EQ(session_tokens(), before + 920);
  // Centred on the region: (100 + 150 - 250, 200 + 75 - 200).
  EXPECT_THAT(windows.ops_of(RESULT_WINDOW),
              ElementsAre("hide", "set_size 500x400 logical", "set_position 0,75 physical", "show",
                          "focus"));
  EXPECT_THAT(result_events(), ElementsAre("result-opened null"));
  clock_.advance(49ms);
  EXPECT_EQ(result_events().size(), 1u);
  clock_.advance(1ms);
  EXPECT_THAT(result_events(),
              ElementsAre("result-opened null",
                          "result-ready {\"engine\":\"groq-vision\",\"input\":\"[Screen "
                          "Capture]\",\"mode\":\"explain\",\"text\":\"A chart of sales.\"}"));
}

TEST_F(RegionTest, FailuresBeforeTheCaptureLeaveTheOverlayAndImage) {
  press.set_image("older");
  const struct {
    const char *name;
    Region region;
    std::function<void(RegionTest &)> arrange;
    std::string error;
  } kCases[] = {
      {"narrower than 9", {0, 0, 8.5, 20}, {}, std::string(REGION_SIZE)},
      {"wider than 10,000", {0, 0, 10'001, 20}, {}, std::string(REGION_SIZE)},
      {"not a number", {std::nan(""), 0, 20, 20}, {}, std::string(REGION_INVALID)},
      {"screens unreadable",
       {0, 0, 20, 20},
       [](RegionTest &t) { t.screens.fail_screens("no randr"); },
       "no randr"},
      {"no screens",
       {0, 0, 20, 20},
       [](RegionTest &t) {
         t.screens.fail_screens(std::nullopt);
         t.screens.set_screens({});
       },
       std::string(NO_SCREENS)},
      {"beyond the screen",
       {1920, 0, 20, 20},
       [](RegionTest &t) {
         t.screens.set_screens({{0, 0, 1920, 1080, 1.0}});
       },
       std::string(host::kEmptyCaptureError)},
      {"capture fails",
       {0, 0, 20, 20},
       [](RegionTest &t) { t.screens.fail_capture("XGetImage failed"); },
       "XGetImage failed"},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.arrange)
      c.arrange(*this);
    auto done = ask_ai_about_region(desktop_services(), c.region);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), c.error);
    EXPECT_TRUE(windows.exists(SELECTION_OVERLAY));
    EXPECT_EQ(press.image(), "older");
  }
  // 9 and 10,000 themselves pass the size check.
  screens.fail_capture(std::nullopt);
  store_key();
  service.set_fallback(fakes::completion_answer("ok"));
  EXPECT_TRUE(ask_ai_about_region(desktop_services(), {0, 0, 9, 10'000}).has_value());
  EXPECT_THAT(notifier.shown(), IsEmpty());
  EXPECT_EQ(service.request_count(), 1u);
}

TEST_F(RegionTest, FailuresAfterTheOverlayClosedAreNotifiedAndForgetTheImage) {
  fakes::ScriptedResponse server_error;
  server_error.status = 500;
  server_error.body = "upstream down";
  const struct {
    const char *name;
    bool key;
    fakes::ScriptedResponse answer;
    std::string error;
  } kCases[] = {
      {"no key", false, fakes::completion_answer("unused"), std::string(NO_VISION_KEY)},
      {"error status", true, server_error, "Groq Vision API error: upstream down"},
      {"no content", true, fakes::ScriptedResponse{200, R"({"choices":[{"message":{}}]})"},
       std::string(FAILED_TO_PARSE_RESPONSE)},
      {"only reasoning", true, fakes::completion_answer("<think>hmm</think>"),
       std::string(EMPTY_VISION_RESPONSE)},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    if (!windows.exists(SELECTION_OVERLAY))
      declare(SELECTION_OVERLAY);
    store_key(c.key ? kKey : "");
    if (c.key)
      service.script(c.answer);
    const std::size_t shown_before = notifier.shown().size();
    log::Capture capture;
    auto done = ask_ai_about_region(desktop_services(), {10, 10, 50, 50});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), c.error);
    EXPECT_TRUE(
        capture.contains(log::Level::error, "tovk_lib::commands", "Vision failed: " + c.error));
    EXPECT_FALSE(windows.exists(SELECTION_OVERLAY));
    EXPECT_EQ(press.image(), std::nullopt);
    const Shown shown = notifier.shown();
    ASSERT_EQ(shown.size(), shown_before + 1);
    EXPECT_EQ(shown.back(),
              (std::pair<std::string, std::string>{"Tovra screen capture failed", c.error}));
  }
  EXPECT_TRUE(events.events().empty());
}

// The screen kept from before the overlay came is what is sent: a capture now would read
// the overlay itself. Closing the overlay forgets the copy.
TEST_F(RegionTest, TheScreenKeptFromUnderTheOverlayIsCroppedNotTheOverlay) {
  host::Backdrop kept{{0, 0, 4, 3, 1.0}, {4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 0)}};
  kept.image.pixels[(1 * 4 + 2) * 4] = 200; // red at (2, 1)
  host::set_backdrop(SELECTION_OVERLAY, std::make_shared<const host::Backdrop>(kept));
  screens.set_screens({{0, 0, 4, 3, 1.0}});
  auto crop = host::crop_backdrop(kept, 2, 1, 9, 9);
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->width, 2u);
  EXPECT_EQ(crop->height, 2u);
  EXPECT_EQ(crop->pixels[0], 200);
  EXPECT_EQ(host::crop_backdrop(kept, 4, 0, 9, 9).error(), host::kEmptyCaptureError);

  store_key();
  service.script(fakes::completion_answer("Seen."));
  ASSERT_TRUE(ask_ai_about_region(desktop_services(), {2, 1, 9, 9}).has_value());
  EXPECT_TRUE(screens.captures().empty());
  auto png = base64::decode(*press.image());
  auto expected = host::encode_png_rgba(*crop);
  ASSERT_TRUE(png && expected);
  EXPECT_EQ(*png, *expected);
  EXPECT_EQ(host::backdrop_of(SELECTION_OVERLAY), nullptr);
}

// The overlay on any monitor shows the part of the kept screen under it, at its own scale.
TEST(BackdropPlacement, LaysTheKeptScreenUnderTheWindowsCorner) {
  struct Case {
    host::ScreenInfo screen;
    std::optional<host::Point> at;
    host::BackdropPlacement want;
  } cases[] = {
      {{0, 0, 1280, 800, 1.0}, host::Point{0, 0}, {0, 0, 1280, 800}},
      {{0, 0, 1280, 800, 1.0}, std::nullopt, {0, 0, 1280, 800}},
      // Two monitors side by side as one X screen; the overlay covers the right one.
      {{0, 0, 3200, 1080, 1.0}, host::Point{1920, 0}, {-1920, 0, 3200, 1080}},
      // A screen of its own at scale 2, the overlay on it.
      {{1920, 0, 2880, 1800, 2.0}, host::Point{960, 0}, {0, 0, 1440, 900}},
  };
  for (const Case &c : cases) {
    const host::BackdropPlacement got = host::place_backdrop(c.screen, c.at);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
  }
}

TEST_F(RegionTest, TheOverlaysMonitorMapsTheRegion) {
  // The overlay covers a second screen at scale 1.5 to the right of the first.
  screens.set_screens({{0, 0, 1920, 1080, 1.0}, {1920, 0, 2880, 1620, 1.5}});
  windows.place(SELECTION_OVERLAY, {1920, 0});
  store_key();
  service.script(fakes::completion_answer("Seen."));
  ASSERT_TRUE(ask_ai_about_region(desktop_services(), {100, 100, 200, 100}).has_value());
  ASSERT_EQ(screens.captures().size(), 1u);
  const host::PixelRect read = screens.captures()[0];
  EXPECT_EQ(read.x, 1920 + 150);
  EXPECT_EQ(read.y, 150);
  EXPECT_EQ(read.width, 300);
  EXPECT_EQ(read.height, 150);
  // Centre (1920 + 200 x 1.5, 150 x 1.5) less half of 750 x 600 physical pixels.
  EXPECT_THAT(windows.ops_of(RESULT_WINDOW), ::testing::Contains("set_position 1845,-75 physical"));
}

TEST_F(RegionTest, WithoutTheResultWindowTheAnswerIsOnlyStored) {
  store_key();
  ASSERT_TRUE(windows.destroy(RESULT_WINDOW).has_value());
  service.script(fakes::completion_answer("Stored."));
  ASSERT_TRUE(ask_ai_about_region(desktop_services(), {0, 0, 20, 20}).has_value());
  EXPECT_EQ(press.result_text(), "Stored.");
  clock_.advance(100ms);
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(fakes::call_ai_command(desktop_services(), "close_selection_window").value(), nullptr);
}

} // namespace
} // namespace tovk::ai
