// The engine worker's round trip for one key press of system-wide typing (a Suggest for the
// word typed so far, from the send to the answer) against the same work done on the engine
// directly, over the built-in data. The prefixes of a sentence's words are cycled in an
// order of more than 256 distinct words, so every Suggest misses the worker's answer cache;
// a separate run measures a cache hit, another a pause between Suggests as between key
// presses. Counters give the median and the slowest in microseconds. Run it under
// `taskset -c 0` too: on one CPU the two threads can only take turns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "phonetic/engine_worker.h"
#include "user_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using tovk::phonetic::PhoneticEngine;
using tovk::phonetic::PhoneticWorker;

// Every prefix of each word, in typing order: what the relay asks while the word grows.
std::vector<std::string> typed_prefixes() {
  static const char *const words[] = {
      "ami",        "tomake",         "bhalobashi",    "amar",     "sonar",    "bangla",
      "ami",        "tomay",          "bhalobasi",     "chirodin", "tomar",    "akash",
      "tomar",      "batash",         "amar",          "prane",    "bajay",    "banshi",
      "ki",         "shobha",         "dekhechi",      "mori",     "hay",      "phagune",
      "tor",        "amer",           "bone",          "ghrane",   "pagol",    "kore",
      "onusondhan", "bishwobidyaloy", "rajshahi",      "shikkhok", "chhatro",  "pustok",
      "kobita",     "golpo",          "uponyash",      "itihash",  "bigyan",   "shomaj",
      "rajniti",    "orthoniti",      "shongskriti",   "shilpo",   "shahityo", "songit",
      "chitrokola", "nattyo",         "cholochchitro", "khela",    "dhula",    "shorir",
      "shastho",    "khabar",         "pani",          "bhat",     "mach",     "dal",
      "shobji",     "phol",           "dudh",          "chini",    "lobon",    "tel",
      "moshla",     "ranna",          "ghor",
  };
  std::vector<std::string> out;
  for (const char *w : words) {
    const std::string word = w;
    for (std::size_t n = 1; n <= word.size(); ++n)
      out.push_back(word.substr(0, n));
  }
  return out;
}

// Prefixes in an order where each one is new to the answer cache.
const std::vector<std::string> &distinct_prefixes() {
  static const std::vector<std::string> list = [] {
    auto all = typed_prefixes();
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
  }();
  return list;
}

void report(benchmark::State &state, std::vector<double> &micros) {
  if (micros.empty())
    return;
  std::ranges::sort(micros);
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.counters["max_us"] = micros.back();
}

std::unique_ptr<PhoneticEngine> new_engine() {
  return std::move(
      tovk::phonetic::real_engine_factory(tovk::bench::empty_user_dir().string())().value());
}

// The work of one Suggest on the engine itself: reset, press the prefix's keys, shape.
void BM_EngineDirect(benchmark::State &state) {
  auto engine = new_engine();
  const auto &prefixes = distinct_prefixes();
  for (const auto &p : prefixes) // warm the engine's own caches, as the worker's runs are
    benchmark::DoNotOptimize(tovk::phonetic::compute_phonetic_suggestions(*engine, p));
  std::vector<double> micros;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto answer = tovk::phonetic::compute_phonetic_suggestions(*engine, prefixes[next]);
    engine->reset_input();
    const auto end = Clock::now();
    benchmark::DoNotOptimize(answer);
    const double s = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(s);
    micros.push_back(s * 1e6);
    next = (next + 1) % prefixes.size();
  }
  report(state, micros);
}

// One Suggest for a run of `range(0)` letters (words run together, as a pasted token): the
// longest run that is looked up, and longer ones, which answer at once.
void BM_EngineLongRun(benchmark::State &state) {
  auto engine = new_engine();
  std::string run;
  for (std::size_t i = 0; run.size() < static_cast<std::size_t>(state.range(0)); ++i)
    run += distinct_prefixes()[(i * 37) % distinct_prefixes().size()];
  run.resize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto answer = tovk::phonetic::compute_phonetic_suggestions(*engine, run);
    engine->reset_input();
    benchmark::DoNotOptimize(answer);
  }
}

// `paced`: a pause between Suggests, as between key presses, so the worker has gone back to
// sleep when each one comes; otherwise back to back.
void BM_WorkerRoundTrip(benchmark::State &state, bool cached, bool paced = false) {
  auto worker = PhoneticWorker::start(
      tovk::phonetic::real_engine_factory(tovk::bench::empty_user_dir().string()));
  const auto &prefixes = distinct_prefixes();
  for (const auto &p : prefixes)
    benchmark::DoNotOptimize((*worker)->suggest(p, Clock::now() + std::chrono::seconds(60)));
  std::vector<double> micros;
  std::size_t next = 0;
  for (auto _ : state) {
    if (paced)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::string &word = cached ? prefixes[0] : prefixes[next];
    const auto start = Clock::now();
    auto reply = (*worker)->suggest(word, Clock::now() + std::chrono::seconds(5));
    const auto end = Clock::now();
    benchmark::DoNotOptimize(reply);
    const double s = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(s);
    micros.push_back(s * 1e6);
    next = (next + 1) % prefixes.size();
  }
  report(state, micros);
}

BENCHMARK(BM_EngineDirect)->UseManualTime()->Iterations(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineLongRun)
    ->Arg(tovk::phonetic::MAX_QUERY_LETTERS)
    ->Arg(250)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorkerRoundTrip, cache_miss, false)
    ->UseManualTime()
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorkerRoundTrip, cache_hit, true)
    ->UseManualTime()
    ->Iterations(4000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WorkerRoundTrip, cache_miss_paced, false, true)
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
