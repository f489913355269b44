#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include "support/log.h"
#include "support/runtime.h"

namespace tovk {
namespace {

using namespace std::chrono_literals;

TEST(LogFilter, LongestTargetWinsAndDefaultsApply) {
  const struct {
    std::string_view filter;
    log::Level level;
    std::string_view target;
    bool enabled;
  } kCases[] = {
      {"info", log::Level::info, "tovk_lib", true},
      {"info", log::Level::debug, "tovk_lib", false},
      {"tovk_lib::commands=debug,warn", log::Level::debug, "tovk_lib::commands", true},
      {"tovk_lib::commands=debug,warn", log::Level::debug, "tovk_lib::commands::x", true},
      {"tovk_lib::commands=debug,warn", log::Level::debug, "tovk_lib::commandsx", false},
      {"tovk_lib::commands=debug,warn", log::Level::info, "tovk_lib", false},
      {"tovk_lib::commands=debug,warn", log::Level::warn, "tovk_lib", true},
      {"tovk_lib=off,tovk_lib::voice=trace", log::Level::trace, "tovk_lib::voice", true},
      {"tovk_lib=off,tovk_lib::voice=trace", log::Level::error, "tovk_lib::hotkey", false},
      {"tovk_lib::voice", log::Level::trace, "tovk_lib::voice", true},
      {"tovk_lib::voice", log::Level::warn, "tovk_lib", false},
      {"WARN, nonsense=loud", log::Level::warn, "tovk_lib", true},
      {"", log::Level::info, "tovk_lib", true},
  };
  for (const auto &c : kCases) {
    log::set_filter(c.filter);
    EXPECT_EQ(log::enabled(c.level, c.target), c.enabled) << c.filter << " / " << c.target;
  }
  log::set_filter("info");
}

TEST(LogCapture, KeepsTargetMessageAndSourceLine) {
  log::set_filter("tovk_lib::commands=debug,warn");
  log::Capture capture;
  TOVK_LOG_WARN("tovk_lib::commands", "Could not hide the main window: {}", "gone");
  TOVK_LOG_DEBUG("tovk_lib", "filtered out");
  const int line = __LINE__ - 2;
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(capture.contains(log::Level::warn, "tovk_lib::commands",
                               "Could not hide the main window: gone"));
  EXPECT_EQ(records[0].line, line);
  EXPECT_TRUE(records[0].file.ends_with("runtime_log_test.cpp"));
  log::set_filter("info");
}

TEST(Runtime, SpawnsOnBothPoolsAndSurvivesThrowingTasks) {
  EXPECT_EQ(rt::spawn_future([] { return 41 + 1; }).get(), 42);
  std::promise<void> done;
  rt::spawn_blocking([&] { done.set_value(); });
  EXPECT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
  log::Capture capture;
  rt::spawn([] { throw std::runtime_error("boom"); });
  EXPECT_EQ(rt::spawn_future([] { return 1; }).get(), 1);
  // Wait for this record itself: another thread may log first.
  const auto logged = [&] {
    return capture.contains(log::Level::error, "tovk_lib", "A background task failed: boom");
  };
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!logged() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(logged());
}

TEST(Runtime, TimersFireUnlessCancelled) {
  std::promise<void> fired;
  auto kept = rt::run_after(10ms, [&] { fired.set_value(); });
  std::atomic<bool> cancelled_ran{false};
  {
    auto dropped = rt::run_after(10ms, [&] { cancelled_ran = true; });
  }
  auto cancelled = rt::run_after(10ms, [&] { cancelled_ran = true; });
  cancelled.cancel();
  EXPECT_EQ(fired.get_future().wait_for(5s), std::future_status::ready);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(cancelled_ran);

  std::promise<void> detached_fired;
  rt::run_after(5ms, [&] { detached_fired.set_value(); }).detach();
  EXPECT_EQ(detached_fired.get_future().wait_for(5s), std::future_status::ready);
}

TEST(ManualClock, FiresInDueOrderOnlyWhenAdvanced) {
  rt::ManualClock clock;
  std::vector<int> order;
  auto a = clock.run_after(30ms, [&] { order.push_back(3); });
  auto b = clock.run_after(10ms, [&] { order.push_back(1); });
  auto c = clock.run_after(10ms, [&] { order.push_back(2); });
  auto d = clock.run_after(20ms, [&] { order.push_back(99); });
  d.cancel();
  const auto start = clock.now();
  EXPECT_EQ(clock.pending(), 3u);
  clock.advance(9ms);
  EXPECT_TRUE(order.empty());
  clock.advance(25ms);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(clock.now() - start, 34ms);
  EXPECT_EQ(clock.pending(), 0u);

  // A callback may schedule again; a timer due within the same advance fires too.
  rt::TimerHandle again;
  auto e = clock.run_after(5ms, [&] { again = clock.run_after(5ms, [&] { order.push_back(4); }); });
  clock.advance(10ms);
  EXPECT_EQ(order.back(), 4);
}

} // namespace
} // namespace tovk
