#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "humanize/humanize.h"
#include "humanize/rules_p.h"

namespace tovk::humanize {
namespace {

TEST(ApplyHumanizeFixes, RewritesAddressesAndDeletesMarkup) {
  const struct {
    std::string_view text, fixed;
    std::uint64_t count;
  } cases[] = {
      {"plain text, nothing to do", "plain text, nothing to do", 0},
      {"", "", 0},
      {"See https://x.org/a?utm_source=n&utm_medium=m.", "See https://x.org/a.", 1},
      {"https://x.org/a?id=5&UTM_Campaign=z#top", "https://x.org/a?id=5#top", 1},
      {"https://x.org/a?q=a%20b&utm_source=n", "https://x.org/a?q=a+b", 1},
      {"https://x.org/a?utm_source=n&flag", "https://x.org/a?flag=", 1},
      {"https://x.org/a?utm=1", "https://x.org/a?utm=1", 0},
      {"https://x.org/a?id=utm_source", "https://x.org/a?id=utm_source", 0},
      {"https://x.org/a?%75tm_source=n", "https://x.org/a", 1},
      {"go https://x.org/a?b=1&utm_source=n?!", "go https://x.org/a?b=1?!", 1},
      // Kept as written when nothing goes, re-serialised when something does.
      {"https://Example.ORG:443/a?x=1", "https://Example.ORG:443/a?x=1", 0},
      {"https://Example.ORG:443/a/../b?x=1&utm_term=q", "https://example.org/b?x=1", 1},
      {"HTTPS://x.org/a?utm_source=n", "HTTPS://x.org/a?utm_source=n", 0},
      // An internationalised host stays as written; one the parser refuses leaves the whole
      // address as written.
      {"http://ex\u00e4mple.org/?utm_source=n", "http://ex\u00e4mple.org/", 1},
      {"https://b\u00fccher.de/?utm_source=x", "https://b\u00fccher.de/", 1},
      {"https://\u0989\u09a6\u09be\u09b9\u09b0\u09a3.\u09ac\u09be\u0982\u09b2\u09be/"
       "?utm_source=x&a=1",
       "https://\u0989\u09a6\u09be\u09b9\u09b0\u09a3.\u09ac\u09be\u0982\u09b2\u09be/?a=1", 1},
      {"http://xn--cm/?utm_source=n", "http://xn--cm/?utm_source=n", 0},
      {"See turn0search3 and :::writing here", "See  and  here", 2},
      {":contentReference[oaicite:0]{index=0}", ":[:0]{index=0}", 2},
      {"OAICITE", "", 1},
      {"oaicites", "oaicites", 0},
      {"utm_source=n", "utm_source=n", 0},
      {"https://x.org/oaicite/page", "https://x.org//page", 1},
      {"https://a.org/?utm_source=1 oaicite https://b.org/x?utm_term=2&k=v grok_card attached_file",
       "https://a.org/  https://b.org/x?k=v  ", 5},
  };
  for (const auto &c : cases) {
    const FixedText got = apply_humanize_fixes(c.text);
    EXPECT_EQ(got.text, c.fixed) << c.text;
    EXPECT_EQ(got.applied_fix_count, c.count) << c.text;
  }
}

TEST(ApplyHumanizeFixes, LeavesCodeAndQuotationsAlone) {
  const std::string_view cases[] = {
      "\"https://x.org/a?utm_source=n\"", "\u201chttps://x.org/a?utm_source=n\u201d",
      "`https://x.org/a?utm_source=n`",   "```\nhttps://x.org/a?utm_source=n oaicite\n```",
      "> https://x.org/a?utm_source=n",   "He said \"oaicite\" today",
  };
  for (auto text : cases) {
    const FixedText got = apply_humanize_fixes(text);
    EXPECT_EQ(got.text, text);
    EXPECT_EQ(got.applied_fix_count, 0u) << text;
  }
  // Stretches between spans are still cleaned.
  const FixedText mixed = apply_humanize_fixes("oaicite `oaicite` grok_card \"x\" attached_file");
  EXPECT_EQ(mixed.text, " `oaicite`  \"x\" ");
  EXPECT_EQ(mixed.applied_fix_count, 3u);
}

TEST(ApplyHumanizeFixes, MarkupThatHidesAnAddressLeavesNoTrackingKeyBehind) {
  // Deleting the markup joins an address the first pass never saw.
  const struct {
    std::string_view text, fixed;
    std::uint64_t count;
  } cases[] = {
      {"https:/attached_file/a?utm_=m", "https://a/", 2},
      {"see https:/oaicite/x.org/p?id=1&utm_source=n.", "see https://x.org/p?id=1.", 2},
      {"http:oaicite//a.org?utm_term=x turn0search1", "http://a.org/ ", 3},
  };
  for (const auto &c : cases) {
    const FixedText once = apply_humanize_fixes(c.text);
    EXPECT_EQ(once.text, c.fixed) << c.text;
    EXPECT_EQ(once.applied_fix_count, c.count) << c.text;
    const FixedText twice = apply_humanize_fixes(once.text);
    EXPECT_EQ(twice.text, once.text) << c.text;
    EXPECT_EQ(twice.applied_fix_count, 0u) << c.text;
  }
}

TEST(ApplyHumanizeFixes, IsIdempotent) {
  const std::string_view text =
      "Read https://Site.org/p?utm_source=a&id=7, then turn1view2.\n> keep oaicite\n"
      "Mail me: https://x.org/?q=%7E&utm_medium=b.";
  const FixedText once = apply_humanize_fixes(text);
  EXPECT_EQ(once.applied_fix_count, 3u);
  const FixedText twice = apply_humanize_fixes(once.text);
  EXPECT_EQ(twice.text, once.text);
  EXPECT_EQ(twice.applied_fix_count, 0u);
}

TEST(ApplyHumanizeFixes, MarkupThatJoinsBacktickRunsIsFoundInTheSameRun) {
  // The joined run opens a fence of its own and ends the one that protected the rest.
  const struct {
    std::string_view text, fixed;
    std::uint64_t count;
  } cases[] = {
      {"``:::writing````:::writing", "``````", 2},
      {"~~:::writing~~~~:::writing", "~~~~~~", 2},
  };
  for (const auto &c : cases) {
    const FixedText once = apply_humanize_fixes(c.text);
    EXPECT_EQ(once.text, c.fixed) << c.text;
    EXPECT_EQ(once.applied_fix_count, c.count) << c.text;
  }
}

TEST(ApplyHumanizeFixes, FixingTwiceChangesNothingMore) {
  const std::string_view texts[] = {
      "``:::writing````:::writing",
      "~~:::writing~~~~:::writing",
      "``:::writing````:::writing````:::writing``oaicite",
      "`oaicite``:::writing`` oaicite ```\noaicite\n```",
      "a ``grok_card`` b ```:::writing``` c",
      "\"x:::writing\"oaicite\" attached_file",
      "  :::writing> https://x.org/?utm_source=1 oaicite\n> kept oaicite",
      "``https://x.org/?utm_source=1:::writing````https://y.org/?utm_term=2",
      "Read https://Site.org/p?utm_source=a&id=7, then turn1view2.\n> keep oaicite",
  };
  for (std::string_view text : texts) {
    const FixedText once = apply_humanize_fixes(text);
    const FixedText twice = apply_humanize_fixes(once.text);
    EXPECT_EQ(twice.text, once.text) << text;
    EXPECT_EQ(twice.applied_fix_count, 0u) << text;
  }
}

TEST(ApplyHumanizeFixes, ScanStillReportsTrackingTextOutsideAddresses) {
  const FixedText fixed = apply_humanize_fixes("tag utm_source=n here");
  const auto findings = scan_humanize_findings(fixed.text);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].code, "shared.copy_artifact");
}

HumanizeFinding with_category(std::string category) {
  HumanizeFinding f;
  f.category = std::move(category);
  return f;
}

TEST(BuildHumanizeReport, CountsAndDistinctCategoriesInByteOrder) {
  const std::vector<HumanizeFinding> before = {with_category("Filler language")};
  const std::vector<HumanizeFinding> after = {
      with_category("Punctuation pattern"), with_category("AI-style vocabulary"),
      with_category("Punctuation pattern"), with_category("অপ্রয়োজনীয় ভূমিকা")};
  const HumanizeReport report = build_humanize_report("An English input", before, after, 4);
  EXPECT_EQ(report.language, "en");
  EXPECT_EQ(report.before, before);
  EXPECT_EQ(report.after, after);
  EXPECT_EQ(report.input_issue_count, 1u);
  EXPECT_EQ(report.remaining_issue_count, 4u);
  EXPECT_EQ(report.applied_fix_count, 4u);
  EXPECT_FALSE(report.is_clean);
  EXPECT_EQ(
      report.remaining_categories,
      (std::vector<std::string>{"AI-style vocabulary", "Punctuation pattern", "অপ্রয়োজনীয় ভূমিকা"}));

  const HumanizeReport clean = build_humanize_report("আমি Hello", before, {}, 0);
  EXPECT_EQ(clean.language, "mixed");
  EXPECT_TRUE(clean.is_clean);
  EXPECT_EQ(clean.remaining_issue_count, 0u);
  EXPECT_TRUE(clean.remaining_categories.empty());
}

// The markup pattern is tried only where one of its literal starts stands, sixteen bytes at a
// time: it must find what the whole pattern finds at every position, wherever the matches fall
// against those blocks and in any case or folding.
TEST(ApplyHumanizeFixes, MarkupFoundFromItsStartsAsByTheWholePattern) {
  const std::string_view kTexts[] = {
      "",
      "o",
      "oaicite",
      "xx oaicite",
      "0123456789abcdeoaicite",           // across the first block's end
      "0123456789abcdefoaicite 12345",    // a block's first byte
      "0123456789abcdefghijklmnooaicite", // in the tail after the last whole block
      "OAICITE oAiCiTe oai_CITATION ContentReference :::WRITING turn12SEARCH3 TURN0view0",
      "gro\u212A_card GROK_CARD attached_FILE turn0\u017Fearch1", // letters folding into k and s
      "xoaicite oaicites oaicite_ \u0995oaicite oaicite\u0301 turn0search",
      ":::::writing ::::writing at attached attached_file_ attached_file.",
      "\u09b8\u09ac oaicite \u0964 contentReference[oaicite:3] grok_card\n",
  };
  std::vector<std::string> texts(std::begin(kTexts), std::end(kTexts));
  // Every offset against the 16- and 32-byte blocks, after prose full of near misses.
  for (std::size_t offset = 0; offset < 70; ++offset)
    texts.push_back("that data at a cost, great turns; " + std::string(offset, 'x') +
                    " Oaicite attached_file" + std::string(offset % 7, ' ') + "grok_card");
  const Regex whole(ARTIFACT_PATTERN_SOURCE, "test pattern");
  for (const std::string &text : texts) {
    MatchScratch scratch;
    std::vector<std::pair<std::size_t, std::size_t>> expected, found;
    whole.for_each(text, scratch, [&](MatchRange m) { expected.emplace_back(m.start, m.end); });
    artifact_pattern().for_each(text, scratch,
                                [&](MatchRange m) { found.emplace_back(m.start, m.end); });
    EXPECT_EQ(found, expected) << text;
  }
}

} // namespace
} // namespace tovk::humanize
