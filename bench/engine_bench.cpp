// The word finder per key press: phonetic searches over the built-in data, the
// prefix search of the fixed layout, and the size of the built-in word-set.
#include <benchmark/benchmark.h>

#include "mirvuk/velto/suggest.h"

namespace {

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

void BM_BuildSuggester(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(mirvuk::build_phonetic_suggester());
}
BENCHMARK(BM_BuildSuggester)->Unit(benchmark::kMillisecond);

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
