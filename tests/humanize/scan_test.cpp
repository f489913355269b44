#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "humanize/fixes_p.h"
#include "humanize/humanize.h"
#include "humanize/rules_p.h"

namespace tovk::humanize {
namespace {

// Bangla "য়" as the checker expects it: য followed by the nukta.
#define YA "\u09AF\u09BC"

struct Expect {
  std::string code;
  std::uint64_t line;
  std::uint64_t column;
  std::string matched;
  bool operator==(const Expect &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Expect &e) {
  return os << "{" << e.code << " " << e.line << ":" << e.column << " \"" << e.matched << "\"}";
}

std::vector<Expect> summarise(std::string_view text) {
  std::vector<Expect> out;
  for (const auto &f : scan_humanize_findings(text))
    out.push_back({std::string(f.code), f.line, f.column, f.matched_text});
  return out;
}

TEST(DetectTextLanguage, ClassifiesByBanglaAndAsciiLetters) {
  const struct {
    std::string_view text, language;
  } cases[] = {
      {"", "en"},  {"123 !?", "en"}, {"Hello আমি", "mixed"}, {"আমি ১২৩", "bn"}, {"Café", "en"},
      {"৫", "bn"}, {"éü", "en"},     {"x\u0980", "mixed"},   {"\u09FF", "bn"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(detect_text_language(c.text), c.language) << c.text;
}

TEST(ScanHumanizeFindings, FillsEveryFieldOfAFinding) {
  const auto findings = scan_humanize_findings("We must delve deeper.");
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0],
            (HumanizeFinding{"en.banned_vocabulary", "AI-style vocabulary", "en", 1, 9, "delve",
                             "Use a plainer, more specific word when the meaning "
                             "allows it."}));

  const auto bn = scan_humanize_findings("বলা বাহুল্য, কাজটি সহজ।");
  ASSERT_EQ(bn.size(), 1u);
  EXPECT_EQ(bn[0], (HumanizeFinding{"bn.filler", "অপ্রয়োজনীয় ভূমিকা", "bn", 1, 1, "বলা বাহুল্য",
                                    "ভূমিকাটি বাদ দিয়ে মূল কথাটি সরাসরি বলুন।"}));
}

// Each rule once with a hit and once with a near miss.
TEST(ScanHumanizeFindings, RulesHitAndNearMiss) {
  const struct {
    std::string_view text;
    std::vector<Expect> expected;
  } cases[] = {
      {"DELVE and delves", {{"en.banned_vocabulary", 1, 1, "DELVE"}}},
      {"A robustness test", {}},
      // Marks and connector punctuation are word characters: no boundary inside.
      {"we delve\u0301 in", {}},
      {"we delve_x in", {}},
      {"Moreover, it works", {{"en.filler", 1, 1, "Moreover"}}},
      {"That was notable work", {}},
      {"In todays world, fine", {{"en.filler", 1, 1, "In todays world"}}},
      {"She played a vital role", {{"en.fake_significance", 1, 5, "played a vital role"}}},
      {"She played a role", {}},
      {"not just fast but cheap", {{"en.formulaic_structure", 1, 1, "not just fast but"}}},
      {"It's not luck, it's work", {{"en.formulaic_structure", 1, 1, "It's not luck, it's"}}},
      {"not just fast. But cheap", {}},
      {"not just a butter knife", {}},
      {"Our cutting-edge tools", {{"en.promotional", 1, 5, "cutting-edge"}}},
      {"Our cutting edge tools", {}},
      {"Experts say it is widely believed",
       {{"en.vague_attribution", 1, 1, "Experts say"},
        {"en.vague_attribution", 1, 13, "it is widely believed"}}},
      {"Experts said so", {}},
      {"## In summary, done", {{"en.hollow_conclusion", 1, 1, "## In summary"}}},
      {"The overall plan", {}},
      {"এটি গুরুত্বপূর্ণ ভূমিকা পালন করে।", {{"bn.fake_significance", 1, 5, "গুরুত্বপূর্ণ ভূমিকা পালন করে"}}},
      {"এটি গুরুত্বপূর্ণ ভূমিকা রাখে।", {}},
      {"শুধু দ্রুত ন" YA ", বরং সস্তা", {{"bn.formulaic_structure", 1, 1, "শুধু দ্রুত ন" YA ", বরং"}}},
      {"শুধু দ্রুত। ন" YA " বরং", {}},
      {"এটি গেম চেঞ্জার", {{"bn.promotional", 1, 5, "গেম চেঞ্জার"}}},
      {"এটি গেম  চেঞ্জার", {}},
      {"অনেকে মনে করেন", {{"bn.vague_attribution", 1, 1, "অনেকে মনে করেন"}}},
      {"অনেকেই মনে করেন", {}},
      {"কাজ শেষ\n\nপরিশেষে, ভালো", {{"bn.hollow_conclusion", 2, 1, "\nপরিশেষে"}}},
      {"কাজ পরিশেষে ভালো", {}},
      {"A—B", {{"shared.em_dash", 1, 2, "—"}}},
      {"A–B", {}},
      {"x turn0search3 :::writing utm_source=a",
       {{"shared.copy_artifact", 1, 3, "turn0search3"},
        {"shared.copy_artifact", 1, 16, ":::writing"},
        {"shared.copy_artifact", 1, 27, "utm_source="}}},
      {"x turnsearch3 oaicites", {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(summarise(c.text), c.expected) << c.text;
}

// Text typed with our engine and most keyboards writes ড় ঢ় য় as one code point; the rules find
// it as well as the form they are written in, and positions stay those of the text as given.
TEST(ScanHumanizeFindings, BanglaRulesFindEitherSpellingOfTheNuktaLetters) {
#define YA1 "\u09DF"
#define RA1 "\u09DC"
  const struct {
    std::string_view text;
    std::vector<Expect> expected;
  } cases[] = {
      {"শুধু দ্রুত ন" YA1 ", বরং সস্তা", {{"bn.formulaic_structure", 1, 1, "শুধু দ্রুত ন" YA1 ", বরং"}}},
      {"কেবল দ্রুত ন" YA1 " এছা" RA1 "াও সস্তা",
       {{"bn.formulaic_structure", 1, 1, "কেবল দ্রুত ন" YA1 " এছা" RA1 "াও"}}},
      // Both forms in one text; the column counts the characters as written.
      {"ন" YA1 "। গবেষণা" YA " দেখা গেছে",
       {{"bn.vague_attribution", 1, 5, "গবেষণা" YA " দেখা গেছে"}}},
      {"ন" YA "। গবেষণা" YA1 " দেখা গেছে",
       {{"bn.vague_attribution", 1, 6, "গবেষণা" YA1 " দেখা গেছে"}}},
      {"সবশেষে বলা যা" YA1 ", ভালো", {{"bn.hollow_conclusion", 1, 1, "সবশেষে বলা যা" YA1}}},
      {"এর চে" YA1 "েও বেশি কিছু", {{"bn.formulaic_structure", 1, 1, "এর চে" YA1 "েও বেশি কিছু"}}},
      // The nukta after another letter is not য়.
      {"সাধারণভাবে বিশ্বাস করা হজ\u09BC", {}},
  };
#undef YA1
#undef RA1
  for (const auto &c : cases)
    EXPECT_EQ(summarise(c.text), c.expected) << c.text;
}

TEST(ScanHumanizeFindings, NothingInsideProtectedSpans) {
  const std::string_view cases[] = {
      "`delve`",
      "\"delve\"",
      "\u201cdelve\u201d",
      "> we delve",
      "  > we delve",
      "```\ndelve\n```",
      "~~~\ndelve\n~~~",
      "```\nnever closed\n\nWe delve — moreover",
      "see https://example.org/delve",
      "write to delve@example.com",
      "see https://x.org/?utm_source=a",
  };
  for (auto text : cases)
    EXPECT_EQ(summarise(text), std::vector<Expect>{}) << text;
}

TEST(ScanHumanizeFindings, PositionsCountCharactersAndLineFeedsOnly) {
  const struct {
    std::string_view text;
    std::vector<Expect> expected;
  } cases[] = {
      {"আমি—", {{"shared.em_dash", 1, 4, "—"}}},
      {"a\r\nb—", {{"shared.em_dash", 2, 2, "—"}}},
      {"a\rb—", {{"shared.em_dash", 1, 4, "—"}}},
      // A masked block keeps its line feeds, so later lines keep their numbers.
      {"```\ncode\n```\nWe delve", {{"en.banned_vocabulary", 4, 4, "delve"}}},
      // Invalid bytes count as one replacement character each.
      {"\xFF\xFE delve", {{"en.banned_vocabulary", 1, 4, "delve"}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(summarise(c.text), c.expected) << c.text;
}

TEST(ScanHumanizeFindings, OrdersByPositionThenCreation) {
  const struct {
    std::string_view text;
    std::vector<Expect> expected;
  } cases[] = {
      {"It stands as a testament to the effort.",
       {{"en.fake_significance", 1, 4, "stands as a testament"},
        {"en.banned_vocabulary", 1, 16, "testament"}}},
      {"Additionally, it's important to note this.",
       {{"en.filler", 1, 1, "Additionally"}, {"en.filler", 1, 15, "it's important to note"}}},
      {"Overall the plan is good.\nOverall the plan is bad.",
       {{"en.hollow_conclusion", 1, 1, "Overall"},
        {"en.hollow_conclusion", 2, 1, "Overall"},
        {"en.repeated_opening", 2, 1, "Overall the"}}},
      {"Text\n\nIn conclusion, it works.", {{"en.hollow_conclusion", 2, 1, "\nIn conclusion"}}},
      // matched_text comes from the unmasked text.
      {"`x` In conclusion, done.", {{"en.hollow_conclusion", 1, 1, "`x` In conclusion"}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(summarise(c.text), c.expected) << c.text;
}

TEST(ScanHumanizeFindings, RepeatedOpenings) {
  const struct {
    std::string_view text;
    std::vector<Expect> expected;
  } cases[] = {
      {"We built it fast. We built it well. We built it again.",
       {{"en.repeated_opening", 1, 19, "We built"}}},
      {"We built it. We built it. We built it.", {}},
      {"The plan works well. THE PLAN fails today.", {{"en.repeated_opening", 1, 22, "THE PLAN"}}},
      // Final sigma: ΟΔΟΣ lowers to οδος, the same key as the lower-case spelling.
      {"ΟΔΟΣ ΜΕΓΑΛΗ είναι εδώ. οδος μεγαλη είναι εκεί.",
       {{"en.repeated_opening", 1, 24, "οδος μεγαλη"}}},
      // Words are split alike by characters the scan's word table holds (a dash; "ⁱ", a letter
      // among the punctuation) and by ones the pattern decides (Devanagari and its signs).
      {"We went — home early. We went — out again.",
       {{"shared.em_dash", 1, 9, "—"},
        {"en.repeated_opening", 1, 23, "We went"},
        {"shared.em_dash", 1, 31, "—"}}},
      {"Xⁱ yⁱ z w. xⁱ Yⁱ q r.", {{"en.repeated_opening", 1, 12, "xⁱ Yⁱ"}}},
      {"नमस्ते दुनिया आज यहाँ। नमस्ते दुनिया कल वहाँ।", {{"en.repeated_opening", 1, 24, "नमस्त"}}},
      // Line breaks do not end a sentence; protected words are not seen.
      {"We went\nhome early today. `x` We went out again.",
       {{"en.repeated_opening", 2, 23, "We went"}}},
      {"We went home early. We `x` went out again.",
       {{"en.repeated_opening", 1, 21, "We `x` went"}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(summarise(c.text), c.expected) << c.text;

  // Vowel signs split Bangla words: the keys are "আম ভ".
  const auto bn = scan_humanize_findings("আমি ভাত খাই আজ। আমি ভাত খাই কাল।");
  ASSERT_EQ(bn.size(), 1u);
  EXPECT_EQ(bn[0], (HumanizeFinding{"bn.repeated_opening", "পুনরাবৃত্ত বাক্য শুরু", "bn", 1, 17, "আমি ভ",
                                    "একইভাবে বাক্য শুরু না করে স্বাভাবিক ছন্দে লিখুন।"}));
}

TEST(ProtectedSpans, MergesOverlappingAndTouchingRanges) {
  const std::string_view quoted = "\u201csee https://a.b/x\u201d then x@y.org";
  // The address inside the quotation merges into it; the e-mail stands alone.
  EXPECT_EQ(protected_spans(quoted, true), (std::vector<ByteRange>{{0, 23}, {29, 36}}));
  EXPECT_EQ(protected_spans(quoted, false), (std::vector<ByteRange>{{0, 23}}));
  EXPECT_EQ(protected_spans("`a``b` c", true), (std::vector<ByteRange>{{0, 6}}));
  EXPECT_EQ(protected_spans("```\n\"q\"\n```x", false), (std::vector<ByteRange>{{0, 11}}));
  EXPECT_EQ(protected_spans("", true), std::vector<ByteRange>{});
}

TEST(ScanHumanizeFindings, ConcurrentScansAgree) {
  std::string text;
  for (int i = 0; i < 50; ++i)
    text += "Moreover, we delve — into a robust realm. বলা বাহুল্য, এটি গেম চেঞ্জার।\n";
  const auto expected = scan_humanize_findings(text);
  std::vector<std::thread> threads;
  std::vector<bool> same(8);
  for (std::size_t t = 0; t < same.size(); ++t)
    threads.emplace_back([&, t] { same[t] = scan_humanize_findings(text) == expected; });
  for (auto &th : threads)
    th.join();
  for (bool s : same)
    EXPECT_TRUE(s);
}

// The scan looks for e-mail addresses only around each "@": it finds what the pattern finds
// searching every position, wherever the "@" signs and the runs before them fall.
TEST(ProtectedSpans, AddressesFoundAroundTheirSignAsByTheWholePattern) {
  const std::string_view kTexts[] = {
      "mail a@b.co now",
      "a@b@c.org",                       // the first sign has no address after it
      "x.y@z.co@w.org and @ alone, @@x.io",
      "ops1@example.com,ops2@example.com", // one right after another
      "_a@b.com_x and a@b.com_",          // no word boundary after the domain
      "\u212Aelvin@x.org \u017Fs@y.org",  // letters that fold into the local part's class
      "\u0995@x.org k\u0995@y.org",       // a Bangla letter before the local part
      "long.local.part.with-many+tags%x@sub.example.museum.",
      "@x.org a@.org a@b. a@b.c a@-b.cc",
      "",
  };
  const Regex &whole = *protected_patterns(true)[kAddressPattern];
  for (std::string_view text : kTexts) {
    MatchScratch scratch;
    std::vector<std::pair<std::size_t, std::size_t>> expected, found;
    whole.for_each(text, scratch, [&](MatchRange m) { expected.emplace_back(m.start, m.end); });
    for_each_address(text, scratch, [&](MatchRange m) { found.emplace_back(m.start, m.end); });
    EXPECT_EQ(found, expected) << text;
  }
}

} // namespace
} // namespace tovk::humanize
