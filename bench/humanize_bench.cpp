// Throughput of the humanize scan and fixes on ~50 KB of mixed English and
// Bangla prose, with the raw pattern matching alone as the floor.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "humanize/humanize.h"
#include "humanize_sample.h"

namespace {

using namespace tovk::humanize;

const std::string &text() {
  static const std::string t = tovk::bench::humanize_sample();
  return t;
}

void BM_Scan(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(scan_humanize_findings(text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
  state.counters["findings"] = static_cast<double>(scan_humanize_findings(text()).size());
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_Fix(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(apply_humanize_fixes(text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_Fix)->Unit(benchmark::kMillisecond);

// The floor: every pattern the scan runs, searched as the scan searches it, over the plain
// text with no masking, no positions and no findings built.
void BM_RawPatterns(benchmark::State &state) {
  MatchScratch scratch;
  for (auto _ : state)
    benchmark::DoNotOptimize(tovk::bench::humanize_floor_pass(text(), scratch));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_RawPatterns)->Unit(benchmark::kMillisecond);

} // namespace
