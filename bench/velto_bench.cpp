// The Velto transcriber runs on every key press: cost per word, with the output buffer reused.
#include "pelkin/parser.h"

#include <benchmark/benchmark.h>

#include <string>

static void BM_TranscribeWord(benchmark::State &state) {
  const pelkin::VeltoTranscriber transcriber;
  std::string out;
  out.reserve(64);
  for (auto _ : state) {
    pelkin::transcribe_velto(transcriber, "onusondhankari", out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_TranscribeWord);

static void BM_TranscribeSentence(benchmark::State &state) {
  const pelkin::VeltoTranscriber transcriber;
  const std::string text = "amar sOnar bangla, ami tOmay bhalObasi. ciroDin tOmar akash, tOmar "
                           "batas, amar prane OMa amar prane, bajay banshi.";
  std::string out;
  for (auto _ : state) {
    pelkin::transcribe_velto(transcriber, text, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TranscribeSentence);

static void BM_BuildTranscriber(benchmark::State &state) {
  for (auto _ : state) {
    pelkin::VeltoTranscriber transcriber;
    benchmark::DoNotOptimize(&transcriber);
  }
}
BENCHMARK(BM_BuildTranscriber);
