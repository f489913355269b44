#pragma once
// The humanize benchmarks' prose and the patterns a scan runs, shared by them.
#include <string>
#include <string_view>
#include <vector>

#include "humanize/fixes_p.h"
#include "humanize/regex_p.h"
#include "humanize/rules_p.h"

namespace tovk::bench {

// ~50 KB of ordinary English and Bangla writing with some of what the checker looks for,
// repeated with small variations so that openings and addresses differ.
inline std::string humanize_sample() {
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

// The floor a scan is measured against: one raw pass of every pattern the scan runs, with no
// masking, positions or findings, each pattern searched the way the scan searches it (the
// e-mail address only around each "@"), so that the floor does the same matching work.
// Returns the number of matches.
inline std::size_t humanize_floor_pass(std::string_view text, humanize::MatchScratch &scratch) {
  std::size_t matches = 0;
  const auto count = [&](humanize::MatchRange) { ++matches; };
  for (const humanize::HumanizeRule &rule : humanize::humanize_rules())
    rule.pattern.for_each(text, scratch, count);
  const auto protect = humanize::protected_patterns(true);
  for (std::size_t i = 0; i < protect.size(); ++i) {
    if (i == humanize::kAddressPattern)
      humanize::for_each_address(text, scratch, count);
    else
      protect[i]->for_each(text, scratch, count);
  }
  humanize::sentence_pattern().for_each(text, scratch, count);
  return matches;
}

} // namespace tovk::bench
