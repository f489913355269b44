// The key that commits a candidate other than the preselected one (the engine's
// choose_candidate), with 0, 5,000 and 50,000 choices already remembered in the user's file.
// Each iteration is one such choice; typing the word before it is not timed. The counters
// give the median and the slowest choice in microseconds: they should not grow with the file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine_setup.h"

namespace {

using Clock = std::chrono::steady_clock;
using tovk::bench::code_of;
namespace fs = std::filesystem;

constexpr std::array<std::string_view, 8> kWords = {"ami",  "tumi", "kotha", "bhalo",
                                                    "ghor", "desh", "mon",   "amar"};

// A user folder whose selection file holds `count` remembered choices of made-up words.
fs::path user_dir_with_choices(std::size_t count) {
  const fs::path dir = tovk::bench::empty_user_dir() / ("choices_" + std::to_string(count));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string json = "{";
  for (std::size_t n = 0; n < count; ++n) {
    std::string name = "zq";
    for (std::size_t v = n; v > 0; v /= 26)
      name += static_cast<char>('a' + v % 26);
    if (n > 0)
      json += ',';
    json += "\"" + name + "\":\"\u0986\u09AE\u09BE\u09B0\"";
  }
  json += "}";
  std::ofstream(dir / nuvak::CANDIDATE_SELECTION_FILE, std::ios::binary) << json;
  return dir;
}

void BM_CommitAChoice(benchmark::State &state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  nuvak::EngineConfig config;
  config.layout = std::string(nuvak::LAYOUT_VELTO_PHONETIC);
  config.user_dir = user_dir_with_choices(count);
  config.phonetic_suggestions = true;
  auto engine = std::make_unique<nuvak::InputEngine>(config, nuvak::builtin_engine_tables(),
                                                     nuvak::create_phonetic_typing(config));
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  std::size_t next = 0;
  for (auto _ : state) {
    // Untimed: the word, and a candidate the engine does not preselect.
    nuvak::CandidateList list = nuvak::CandidateList::empty();
    for (char c : kWords[next])
      list = engine->press_key(code_of(c), 0, 0);
    next = (next + 1) % kWords.size();
    const auto *many = list.many();
    if (many == nullptr || many->candidates.size() < 2) {
      state.SkipWithError("a word without two candidates");
      break;
    }
    const std::size_t index = many->selected_index == 0 ? 1 : 0;
    const auto start = Clock::now();
    engine->choose_candidate(index);
    const auto end = Clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
  }
  engine.reset(); // the last write, untimed
  if (micros.empty())
    return;
  std::ranges::sort(micros);
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["max_us"] = micros.back();
}

BENCHMARK(BM_CommitAChoice)
    ->Arg(0)
    ->Arg(5'000)
    ->Arg(50'000)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

} // namespace
