// Each window's first show (run it under Xvfb with a session bus): the program's real windows
// in one process, as they stand a few seconds after the start. Each window is shown once; the
// time from the show to its page having drawn a frame with its screen in it is that window's
// first show (a page that has not loaded yet loads meanwhile). The counters give the
// milliseconds of each window; run it a few times, the figures of one run swing with the load.
// The region overlay, whose window is made again for each use, is shown a second time too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <glib.h>
#include <unistd.h>

#include "host/host.h"
#include "host/linux/gtk_host.h"
#include "host/linux/web_window.h"
#include "shell/windows.h"
#include "windows_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The longest single turn of the program's loop since it was last reset: while a turn runs,
// every window of the program is frozen.
Clock::duration longest_turn{};

template <class F> bool spin_until(F done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline)
      return false;
    const auto turn = Clock::now();
    const bool dispatched = g_main_context_iteration(nullptr, FALSE);
    longest_turn = std::max(longest_turn, Clock::now() - turn);
    if (!dispatched)
      std::this_thread::sleep_for(200us);
  }
  return true;
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void spin_for(std::chrono::milliseconds span) {
  spin_until([] { return false; }, span);
}

// Answers once the page shows a screen and has drawn a frame with it.
constexpr const char *kScreenDrawn = R"(
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  while (!document.querySelector("[data-window]")) await frame();
  await frame();
  return 1;)";

void BM_FirstShowOfEachWindow(benchmark::State &state) {
  const auto root = std::filesystem::temp_directory_path() /
                    ("tovk-first-show-bench-" + std::to_string(::getpid()));
  int argc = 1;
  static char name[] = "window_first_show_display_bench";
  static char *args[] = {name, nullptr};
  char **argv = args;
  tovk::host::HostOptions options;
  options.web_data_dir = root / "data";
  options.web_cache_dir = root / "cache";
  options.on_command = [](tovk::host::CommandCall, tovk::host::CommandReply reply) {
    reply(std::unexpected(std::string("not here")));
  };
  std::set<std::string> loaded;
  auto made = tovk::bench::start_windows_host(argc, argv, std::move(options), loaded);
  if (!made) {
    state.SkipWithError(made.error().c_str());
    return;
  }
  auto host = std::move(*made);
  // The start as the program makes it: the main window shown at once, while its page loads.
  // The longest turn of the loop meanwhile is how long the program froze at start; then the
  // start settles (the pages that load at the start have loaded) and it is hidden again.
  longest_turn = {};
  (void)host->windows().show(std::string(tovk::host::windows::MAIN));
  spin_for(std::chrono::milliseconds(state.range(0)));
  state.counters["start_longest_turn_ms"] = ms(longest_turn);
  (void)host->windows().hide(std::string(tovk::host::windows::MAIN));
  spin_for(100ms);
  // One window's first show: until its page has drawn a frame with its screen in it.
  const auto first_show = [&](const std::string &label) {
    auto *window = tovk::host::linux_host::find_web_window(*host, label);
    longest_turn = {};
    const auto start = Clock::now();
    (void)host->windows().show(label);
    std::optional<bool> drawn;
    if (spin_until([&] { return loaded.contains(label); }, 10s)) {
      state.counters[label + "_loaded_ms"] = ms(Clock::now() - start);
      window->call_async(kScreenDrawn, [&](bool ok, std::string) { drawn = ok; });
    }
    spin_until([&] { return drawn.has_value(); }, 10s);
    if (!drawn.value_or(false)) {
      state.SkipWithError((label + " showed no screen").c_str());
      return false;
    }
    state.counters[label + "_ms"] = ms(Clock::now() - start);
    state.counters[label + "_longest_turn_ms"] = ms(longest_turn);
    (void)host->windows().hide(label);
    spin_for(100ms);
    return true;
  };
  for (auto _ : state) {
    bool shown = true;
    for (const tovk::host::WindowDef &def : tovk::shell::declared_windows())
      if (shown)
        shown = first_show(def.label);
    // The region overlay is made when the region shortcut is first pressed, and shown at once.
    longest_turn = {};
    const auto made = Clock::now();
    if (shown && host->windows().declare(tovk::shell::selection_overlay_def(std::nullopt))) {
      const Clock::duration making = Clock::now() - made;
      if (first_show(std::string(tovk::shell::SELECTION_OVERLAY_WINDOW)))
        state.counters["selection-overlay_ms"] += ms(making);
    }
    // Its next use: the window is destroyed after each use and made again, and it takes up
    // the page the last one left; until that page has drawn a frame in the new window.
    const std::string overlay(tovk::shell::SELECTION_OVERLAY_WINDOW);
    if (shown && host->windows().destroy(overlay)) {
      spin_for(300ms);
      longest_turn = {};
      const auto again = Clock::now();
      std::optional<bool> drawn;
      if (host->windows().declare(tovk::shell::selection_overlay_def(std::nullopt)) &&
          host->windows().show(overlay)) {
        auto *window = tovk::host::linux_host::find_web_window(*host, overlay);
        window->call_async(kScreenDrawn, [&](bool ok, std::string) { drawn = ok; });
        spin_until([&] { return drawn.has_value(); }, 10s);
      }
      if (drawn.value_or(false)) {
        state.counters["selection-overlay_again_ms"] = ms(Clock::now() - again);
        state.counters["selection-overlay_again_longest_turn_ms"] = ms(longest_turn);
      } else {
        state.SkipWithError("the overlay's next use showed no screen");
      }
    }
  }
  host.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_FirstShowOfEachWindow)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
