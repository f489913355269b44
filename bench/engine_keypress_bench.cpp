// A whole key press of the phonetic engine (press_key through the candidate list) over the
// built-in data, for each letter of a 12-letter word: with a cold word cache (a fresh method
// per word) and a warm one (the word typed before). Each iteration is one key press; the
// counters give the median and the slowest press in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "engine_setup.h"

namespace {

using Clock = std::chrono::steady_clock;
using tovk::bench::code_of;
using tovk::bench::new_engine;

constexpr std::string_view kWord = "onusondhaner"; // অনুসন্ধানের: dictionary word and suffixes

void report(benchmark::State &state, std::vector<double> &micros) {
  if (micros.empty())
    return;
  std::ranges::sort(micros);
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.counters["max_us"] = micros.back();
}

void BM_KeyPress(benchmark::State &state, bool warm) {
  std::unique_ptr<nuvak::InputEngine> engine = new_engine();
  auto type_word = [&] {
    for (char c : kWord)
      benchmark::DoNotOptimize(engine->press_key(code_of(c), 0, 0));
    engine->reset_input();
  };
  if (warm)
    type_word();
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  std::size_t next = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    nuvak::CandidateList list = engine->press_key(code_of(kWord[next]), 0, 0);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(list);
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
    if (++next == kWord.size()) { // untimed: start the word again
      next = 0;
      engine->reset_input();
      if (!warm)
        engine = new_engine();
    }
  }
  report(state, micros);
}

BENCHMARK_CAPTURE(BM_KeyPress, cold_cache, false)
    ->UseManualTime()
    ->Iterations(12 * 40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyPress, warm_cache, true)
    ->UseManualTime()
    ->Iterations(12 * 2000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
