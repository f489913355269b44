// Throughput of the humanize scan and fixes on ~50 KB of mixed English and
// Bangla prose, with the raw pattern matching alone as the floor.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "humanize/humanize.h"
#include "humanize/regex_p.h"
#include "humanize/rules_p.h"

namespace {

using namespace tovk::humanize;

// A few paragraphs of ordinary writing with some of what the checker looks
// for, repeated with small variations so that openings and addresses differ.
std::string sample_text() {
  const char *paragraphs[] = {
      "The team met on Monday to plan the release. Moreover, we agreed to test the installer "
      "on older laptops first. It is widely believed that users skip the manual, so the "
      "first screen has to explain itself — without a wall of text.\n",
      "আমরা সোমবার নতুন সংস্করণ নিয়ে আলোচনা করেছি। বলা বাহুল্য, পুরোনো ল্যাপটপে আগে পরীক্ষা করা "
      "হবে। অনেকে মনে করেন ব্যবহারকারীরা নির্দেশিকা পড়েন না, তাই প্রথম পর্দাটি সহজ হতে হবে।\n",
      "See the notes at https://example.org/notes/{n}?id={n}&utm_source=mail&utm_medium=x and "
      "the code in `build.sh`. The draft said \"a robust, seamless experience\" but we cut "
      "that line.\n",
      "```\nfor i in range({n}):\n    print(i)\n```\n",
      "Our reviewer wrote that it's not the speed, it's the clarity that matters. We built "
      "the importer in two weeks. We built the exporter after that. :contentReference[oaicite:"
      "{n}]\n",
      "শুধু দ্রুত নয়, বরং নির্ভরযোগ্যও হতে হবে। এই কাজটি গুরুত্বপূর্ণ ভূমিকা পালন করে। আমাদের "
      "লক্ষ্য ছিল সবার জন্য সহজ একটি সরঞ্জাম।\n",
      "> Quoted mail: please delve into the numbers before Friday.\n"
      "In conclusion, the plan stands. Contact ops{n}@example.com with questions.\n\n",
  };
  std::string out;
  for (int n = 0; out.size() < 50 * 1024; ++n) {
    for (const char *p : paragraphs) {
      std::string para(p);
      for (std::size_t at; (at = para.find("{n}")) != std::string::npos;)
        para.replace(at, 3, std::to_string(n));
      out += para;
    }
  }
  return out;
}

const std::string &text() {
  static const std::string t = sample_text();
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

// Every pattern the scan runs, matched over the plain text with no masking,
// no positions and no findings built.
void BM_RawPatterns(benchmark::State &state) {
  std::vector<const Regex *> all;
  for (const HumanizeRule &rule : humanize_rules())
    all.push_back(&rule.pattern);
  for (const Regex *re : protected_patterns(true))
    all.push_back(re);
  all.push_back(&sentence_pattern());
  MatchScratch scratch;
  for (auto _ : state) {
    std::size_t matches = 0;
    for (const Regex *re : all)
      re->for_each(text(), scratch, [&](MatchRange) { ++matches; });
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_RawPatterns)->Unit(benchmark::kMillisecond);

} // namespace
