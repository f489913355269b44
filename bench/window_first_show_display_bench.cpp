// Each window's first show (run it under Xvfb with a session bus): the program's real windows
// in one process, as they stand a few seconds after the start. Each window is shown once; the
// time from the show to its page having drawn a frame with its screen in it is that window's
// first show (a page that has not loaded yet loads meanwhile). The counters give the
// milliseconds of each window; run it a few times, the figures of one run swing with the load.
#include <benchmark/benchmark.h>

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

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

template <class F> bool spin_until(F done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline)
      return false;
    if (!g_main_context_iteration(nullptr, FALSE))
      std::this_thread::sleep_for(200us);
  }
  return true;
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
  auto made = tovk::host::create_host(argc, argv, std::move(options));
  if (!made) {
    state.SkipWithError(made.error().c_str());
    return;
  }
  auto host = std::move(*made);
  std::set<std::string> loaded;
  host->windows().set_event_handler([&](const tovk::host::WindowEvent &e) {
    if (e.kind == tovk::host::WindowEventKind::page_loaded)
      loaded.insert(e.label);
    return tovk::host::WindowEventAnswer{};
  });
  if (!tovk::shell::declare_windows(host->windows())) {
    state.SkipWithError("windows not declared");
    return;
  }
  // The start settles: the pages that load at the start have loaded.
  spin_for(std::chrono::milliseconds(state.range(0)));
  for (auto _ : state) {
    for (const tovk::host::WindowDef &def : tovk::shell::declared_windows()) {
      auto *window = tovk::host::linux_host::find_web_window(*host, def.label);
      const auto start = Clock::now();
      (void)host->windows().show(def.label);
      std::optional<bool> drawn;
      if (spin_until([&] { return loaded.contains(def.label); }, 10s)) {
        state.counters[def.label + "_loaded_ms"] =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        window->call_async(kScreenDrawn, [&](bool ok, std::string) { drawn = ok; });
      }

      spin_until([&] { return drawn.has_value(); }, 10s);
      if (!drawn.value_or(false)) {
        state.SkipWithError((def.label + " showed no screen").c_str());
        break;
      }
      state.counters[def.label + "_ms"] =
          std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      (void)host->windows().hide(def.label);
      spin_for(100ms);
    }
  }
  host.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_FirstShowOfEachWindow)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
