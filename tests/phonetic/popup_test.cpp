// The caret lookup's sources, the popup's size and place, and the popup and engine commands.
#include <gtest/gtest.h>

#include "fakes/command_call.h"
#include "fakes/desktop_fake.h"
#include "fakes/window_host_fake.h"
#include "phonetic/popup.h"

namespace tovk::phonetic {
namespace {

using Answer = fakes::CommandResult;

// A row of the engine's commands, answered by `engine`.
Answer call_engine(PhoneticEngineService &engine, std::string_view name, nlohmann::json args) {
  fakes::CommandScope scope;
  scope.services.engine = &engine;
  return scope.call(name, std::move(args));
}

class FixedCaret final : public host::CaretLocator {
public:
  explicit FixedCaret(std::optional<host::CaretRect> caret) : caret_(caret) {}
  std::optional<host::CaretRect> focused_caret() override { return caret_; }

private:
  std::optional<host::CaretRect> caret_;
};

host::Monitor monitor(int x, int y, int w, int h, double scale = 1.0) {
  return {"m", {x, y, w, h}, {x, y, w, h}, scale};
}

TEST(CaretPosition, FocusedTextFirstThenThePointer) {
  fakes::FakeDesktop desktop;
  desktop.set_cursor({300, 400});
  FixedCaret tall({{100, 200, 1, 24}});
  EXPECT_EQ(caret_position(&tall, &desktop), (CaretPosition{100, 224, 24}));
  FixedCaret short_line({{100, 200, 1, 10}});
  EXPECT_EQ(caret_position(&short_line, &desktop), (CaretPosition{100, 210, 16}));
  // A window's height, or none, for a caret's: a line's.
  FixedCaret window_high({{100, 200, 50, 600}});
  EXPECT_EQ(caret_position(&window_high, &desktop), (CaretPosition{100, 220, 20}));
  FixedCaret no_height({{100, 200, 1, 0}});
  EXPECT_EQ(caret_position(&no_height, &desktop), (CaretPosition{100, 220, 20}));
  FixedCaret zero({{0, 0, 5, 0}});
  EXPECT_EQ(caret_position(&zero, &desktop), (CaretPosition{300, 420, 16}));
  FixedCaret none(std::nullopt);
  EXPECT_EQ(caret_position(&none, &desktop), (CaretPosition{300, 420, 16}));
  EXPECT_EQ(caret_position(nullptr, &desktop), (CaretPosition{300, 420, 16}));
  desktop.fail_cursor("no pointer");
  EXPECT_EQ(caret_position(nullptr, &desktop), (CaretPosition{0, 20, 16}));
  EXPECT_EQ(to_json(CaretPosition{1.5, 2, 3}).dump(), R"({"x":1.5,"y":2.0,"height":3.0})");
}

TEST(PopupPlacement, KeepsThePopupOnTheMonitor) {
  const std::vector<host::Monitor> one = {monitor(0, 0, 1920, 1080)};
  const std::vector<host::Monitor> two = {monitor(0, 0, 1920, 1080),
                                          monitor(1920, 0, 1280, 1024, 2)};
  const struct {
    const char *name;
    int x, y;
    std::uint32_t n;
    double scale;
    std::vector<host::Monitor> monitors;
    PopupPlacement expected;
  } cases[] = {
      {"fits", 100, 100, 2, 1, one, {{210, 100}, {100, 100}}},
      {"one or none is 56 high", 100, 100, 0, 1, one, {{210, 56}, {100, 100}}},
      {"five", 100, 100, 5, 1, one, {{210, 232}, {100, 100}}},
      {"bottom edge: above with a gap", 500, 980, 5, 1, one, {{210, 232}, {500, 728}}},
      {"right edge: pulled left", 1870, 100, 1, 1, one, {{210, 56}, {1710, 100}}},
      {"left edge", -40, 100, 1, 1, one, {{210, 56}, {0, 100}}},
      {"outside every monitor: the first", 5000, 100, 1, 1, two, {{210, 56}, {1710, 100}}},
      {"second monitor at scale 2", 3100, 1000, 1, 2, two, {{210, 56}, {2780, 848}}},
      {"no monitors: unchanged", 5000, 5000, 1, 1, {}, {{210, 56}, {5000, 5000}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(place_popup(c.x, c.y, c.n, c.scale, c.monitors), c.expected) << c.name;
}

TEST(PopupCommands, ShowSizesPlacesAndShowsWithoutFocus) {
  fakes::InlineLoop loop;
  fakes::FakeMonitors monitors;
  monitors.set_single(1920, 1080, 1.0);
  fakes::FakeWindowHost windows(loop, monitors);
  EXPECT_EQ(fakes::CommandScope(windows, monitors)
                .call("show_phonetic_popup", {{"x", 1}, {"y", 2}, {"suggestionCount", 1}}),
            Answer(nullptr))
      << "no popup window: nothing to do";
  ASSERT_TRUE(windows.declare({.label = "phonetic-popup"}));
  windows.clear_ops();
  EXPECT_EQ(fakes::CommandScope(windows, monitors)
                .call("show_phonetic_popup", {{"x", 500}, {"y", 980}, {"suggestionCount", 5}}),
            Answer(nullptr));
  const auto ops = windows.ops_of("phonetic-popup");
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops.back(), "show");
  EXPECT_EQ(ops.front(), "scale_factor");
  EXPECT_EQ(ops[ops.size() - 3], "set_size 210x232 logical");
  EXPECT_EQ(ops[ops.size() - 2], "set_position 500,728 physical");
  EXPECT_FALSE(windows.state("phonetic-popup")->focused);
  EXPECT_EQ(windows.state("phonetic-popup")->position, (host::Point{500, 728}));

  const nlohmann::json bad[] = {
      {{"x", 1.5}, {"y", 2}, {"suggestionCount", 1}},
      {{"x", 1}, {"suggestionCount", 1}},
      {{"x", 1}, {"y", 2}, {"suggestionCount", -1}},
  };
  for (const auto &args : bad)
    EXPECT_FALSE(fakes::CommandScope(windows, monitors).call("show_phonetic_popup", args))
        << args.dump();

  windows.fail("show", "phonetic-popup", "refused");
  EXPECT_EQ(fakes::CommandScope(windows, monitors)
                .call("show_phonetic_popup", {{"x", 1}, {"y", 2}, {"suggestionCount", 1}}),
            Answer(nullptr))
      << "window failures are ignored";
  EXPECT_EQ(fakes::CommandScope(windows, monitors).call("hide_phonetic_popup"), Answer(nullptr));
  EXPECT_EQ(windows.ops_of("phonetic-popup").back(), "hide");
}

TEST(EngineCommands, ReadArgumentsAndPassErrorsOn) {
  PhoneticEngineService service(
      []() -> std::expected<std::shared_ptr<PhoneticWorker>, std::string> {
        return std::unexpected(std::string("unknown path"));
      });
  EXPECT_EQ(call_engine(service, "get_bangla_phonetic_suggestions", {{"word", "ami"}}).error(),
            "unknown path");
  EXPECT_FALSE(call_engine(service, "get_bangla_phonetic_suggestions", {{"word", 5}}));
  EXPECT_EQ(call_engine(service, "remember_bangla_phonetic_selection",
                        {{"word", "ami"}, {"selectedIndex", 1}})
                .error(),
            "unknown path");
  EXPECT_FALSE(call_engine(service, "remember_bangla_phonetic_selection", {{"word", "ami"}}));
}

} // namespace
} // namespace tovk::phonetic
