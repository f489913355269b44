// Building the phonetic engine with the built-in data, the word finder per key press
// (phonetic searches, the prefix search of the fixed layout) and the size of the
// built-in word-set.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <mirvuk_wordsets.h>

#include "mirvuk/block_table.h"
#include "mirvuk/velto/suggest.h"
#include "nuvak/engine.h"
#include "user_dir.h"

namespace {

nuvak::InputEngine build_engine() {
  nuvak::EngineConfig config;
  config.layout = std::string(nuvak::LAYOUT_VELTO_PHONETIC);
  config.user_dir = tovk::bench::empty_user_dir();
  config.phonetic_suggestions = true;
  auto built = nuvak::create_input_engine(config);
  if (!built)
    std::abort();
  return std::move(*built);
}

// The first build of the process also opens the word-sets and builds the shared
// tables. It can be timed only once, so it is taken on the first call; this
// benchmark is registered first so that nothing else touches the data before it.
double first_build_ms() {
  static const double ms = [] {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(build_engine());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  }();
  return ms;
}

// Later builds: the shared tables exist already.
void BM_BuildEngine(benchmark::State &state) {
  state.counters["first_build_ms"] = first_build_ms();
  for (auto _ : state)
    benchmark::DoNotOptimize(build_engine());
}
BENCHMARK(BM_BuildEngine)->Unit(benchmark::kMillisecond);

const mirvuk::PhoneticSuggester &finder() {
  static const mirvuk::PhoneticSuggester f = mirvuk::build_phonetic_suggester();
  return f;
}

void BM_SuggestPhonetic(benchmark::State &state, const char *roman) {
  const auto &f = finder();
  std::size_t found = 0;
  for (auto _ : state) {
    auto words = mirvuk::suggest_phonetic(f, roman);
    found = words.size();
    benchmark::DoNotOptimize(words);
  }
  state.counters["words"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_SuggestPhonetic, ami, "ami")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SuggestPhonetic, bangladesh, "bangladesh")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SuggestPhonetic, onusondhankari, "onusondhankari")
    ->Unit(benchmark::kMicrosecond);

void BM_SuggestBanglaPrefix(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(mirvuk::suggest_bangla_prefix("করতে"));
}
BENCHMARK(BM_SuggestBanglaPrefix)->Unit(benchmark::kMicrosecond);

// Later finders share the process's blocks, so this is the cost per engine.
void BM_BuildSuggester(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(mirvuk::build_phonetic_suggester());
}
BENCHMARK(BM_BuildSuggester)->Unit(benchmark::kMillisecond);

// What the first finder of a process pays for its blocks: checking the
// compiled-in table once.
void BM_OpenBlockTable(benchmark::State &state) {
  const tovk::embed::File *file = tovk::embed::find(mirvuk_wordsets(), "blocks.mvbk");
  if (file == nullptr)
    std::abort();
  for (auto _ : state)
    benchmark::DoNotOptimize(mirvuk::BlockTable::open(file->data));
  state.counters["table_bytes"] = static_cast<double>(file->data.size());
}
BENCHMARK(BM_OpenBlockTable)->Unit(benchmark::kMicrosecond);

// Reports the built-in word-set's size in bytes as a counter.
void BM_WordSetSize(benchmark::State &state) {
  const auto &dict = mirvuk::builtin_dictionary();
  for (auto _ : state)
    benchmark::DoNotOptimize(dict.key_count());
  state.counters["dictionary_bytes"] = static_cast<double>(dict.byte_size());
  state.counters["dictionary_words"] = static_cast<double>(dict.key_count());
  state.counters["chunk_key_bytes"] = static_cast<double>(mirvuk::builtin_chunk_keys().byte_size());
}
BENCHMARK(BM_WordSetSize);

} // namespace
