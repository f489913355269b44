#include "humanize/rules_p.h"

#include "mirvuk/spelling.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tovk::humanize {

// The Bangla texts below are in normalisation form C as typed: "য়" and "ড়"
// are the base letter followed by U+09BC. Text typed with our engine and most
// keyboards writes them as one code point, so the compiled patterns take both.
const std::array<HumanizeRuleSource, kRuleCount> HUMANIZE_RULE_SOURCES = {{
    {{"en.banned_vocabulary", "AI-style vocabulary", "en",
      "Use a plainer, more specific word when the meaning allows it."},
     R"re((?i)\b(?:delve|tapestry|testament|underscore|underscores|pivotal|intricate|intricacies|meticulous|meticulously|garner|garners|vibrant|bolster|bolstered|enduring|interplay|crucial|valuable|exemplify|exemplifies|renowned|groundbreaking|boast|boasts|nestled|realm|embark|leverage|leveraging|elevate|unlock|unleash|harness|robust|seamless|seamlessly|holistic|myriad|plethora|cornerstone|beacon|paradigm|synergy|showcasing|fostering)\b)re"},
    {{"en.filler", "Filler language", "en",
      "Remove the opener and state the useful point directly."},
     R"re((?i)\b(?:additionally|moreover|furthermore|notably|importantly|in today'?s (?:world|fast-paced world)|when it comes to|it'?s (?:important|worth) (?:to note|noting)|needless to say|in the heart of|rich cultural heritage)\b)re"},
    {{"en.fake_significance", "Inflated significance", "en",
      "Replace broad significance claims with a concrete fact or direct statement."},
     R"re((?i)\b(?:(?:stands?|serves?) as (?:a )?(?:testament|reminder|symbol)|marks? a (?:pivotal|defining|significant) (?:moment|point)|(?:plays?|played) an? (?:vital|crucial|pivotal|key|important) role|indelible mark|setting the stage|turning point|evolving landscape|deeply rooted)\b)re"},
    {{"en.formulaic_structure", "Formulaic structure", "en",
      "Make the positive claim directly without a stock contrast."},
     R"re((?i)\b(?:not just\b[^.?!\n]*\bbut|not only\b[^.?!\n]*\bbut|it'?s not\b[^.?!\n]*,\s*it'?s|more than just|rather than)\b)re"},
    {{"en.promotional", "Promotional language", "en",
      "Replace promotion with a concrete capability or fact."},
     R"re((?i)\b(?:cutting-edge|world-class|state-of-the-art|best-in-class|next-generation|game-changer|revolutionary|commitment to|dedication to|passionate about|we'?re excited to)\b)re"},
    {{"en.vague_attribution", "Vague attribution", "en",
      "Name the source or remove the unsupported attribution."},
     R"re((?i)\b(?:(?:experts?|studies|researchers?|observers?|critics?|sources?) (?:say|show|argue|note|suggest|have cited|have noted)|it is (?:widely )?(?:believed|considered|known|thought))\b)re"},
    {{"en.hollow_conclusion", "Hollow conclusion", "en",
      "End on the last concrete point instead of restating the text."},
     R"re((?im)^\s*(?:#+\s*)?(?:in conclusion|overall|ultimately|in summary)\b)re"},
    {{"bn.filler", "অপ্রয়োজনীয় ভূমিকা", "bn", "ভূমিকাটি বাদ দিয়ে মূল কথাটি সরাসরি বলুন।"},
     R"re((?:বর্তমান যুগে|আজকের দ্রুত পরিবর্তনশীল বিশ্বে|বলা বাহুল্য|উল্লেখ্য যে|এটি উল্লেখ করা গুরুত্বপূর্ণ|যখন কথা আসে))re"},
    {{"bn.fake_significance", "অতিরঞ্জিত গুরুত্ব", "bn", "অতিরঞ্জন বাদ দিয়ে নির্দিষ্ট তথ্য বা কাজটি বলুন।"},
     R"re((?:একটি উজ্জ্বল দৃষ্টান্ত|গুরুত্বপূর্ণ ভূমিকা পালন করে|নতুন দিগন্ত উন্মোচন|একটি যুগান্তকারী মুহূর্ত|একটি গুরুত্বপূর্ণ মাইলফলক|গভীরভাবে প্রোথিত))re"},
    {{"bn.formulaic_structure", "ছকবাঁধা বাক্য", "bn",
      "ছকবাঁধা তুলনা বাদ দিয়ে ইতিবাচক বক্তব্যটি সরাসরি লিখুন।"},
     R"re((?:শুধু[^।!?\n]{0,120}নয়[^।!?\n]{0,120}বরং|কেবল[^।!?\n]{0,120}নয়[^।!?\n]{0,120}এছাড়াও|এর চেয়েও বেশি কিছু))re"},
    {{"bn.promotional", "প্রচারধর্মী ভাষা", "bn",
      "প্রচারধর্মী বিশেষণের বদলে নির্দিষ্ট সক্ষমতা বা তথ্য দিন।"},
     R"re((?:অত্যাধুনিক|বিশ্বমানের|বৈপ্লবিক|গেম[ -]?চেঞ্জার|নিরবচ্ছিন্ন অভিজ্ঞতা|সেরা মানের|অনন্য প্রতিশ্রুতি))re"},
    {{"bn.vague_attribution", "অস্পষ্ট সূত্র", "bn", "সূত্রের নাম দিন, নইলে দাবিটি বাদ দিন।"},
     R"re((?:বিশেষজ্ঞরা বলেন|গবেষণায় দেখা গেছে|অনেকে মনে করেন|সাধারণভাবে বিশ্বাস করা হয়|পর্যবেক্ষকদের মতে))re"},
    {{"bn.hollow_conclusion", "ফাঁপা উপসংহার", "bn", "শেষ নির্দিষ্ট বক্তব্যেই লেখা শেষ করুন।"},
     R"re((?m)^\s*(?:#+\s*)?(?:উপসংহারে|সবশেষে বলা যায়|সামগ্রিকভাবে|পরিশেষে))re"},
    {{"shared.em_dash", "Punctuation pattern", "shared",
      "Rewrite the sentence with natural punctuation if the dash is unnecessary."},
     R"re(—)re"},
    {{"shared.copy_artifact", "Copy artifact", "shared",
      "Remove leaked tool markup or tracking data."},
     R"re((?i)\b(?:contentReference|oaicite|oai_citation|turn\d+(?:search|view)\d+|grok_card|attached_file)\b|:::writing|utm_source=)re"},
}};

const FindingTexts REPEATED_OPENING_EN = {
    "en.repeated_opening", "Repetitive phrasing", "en",
    "Vary the sentence opening while preserving the meaning."};
const FindingTexts REPEATED_OPENING_BN = {"bn.repeated_opening", "পুনরাবৃত্ত বাক্য শুরু", "bn",
                                          "একইভাবে বাক্য শুরু না করে স্বাভাবিক ছন্দে লিখুন।"};

const std::array<std::string_view, kScanProtectedCount> PROTECTED_PATTERN_SOURCES = {
    R"re((?s)```.*?(?:```|$))re",
    R"re((?s)~~~.*?(?:~~~|$))re",
    // Inline code and one-line quotations hold the CR and LF characters themselves.
    "`[^`\r\n]*`",
    "\"[^\"\r\n]*\"",
    "\u201c[^\u201d\r\n]*\u201d",
    R"re((?m)^\s*>.*$)re",
    R"re(https?://[^\s<>()\]]+)re",
    R"re((?i)\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}\b)re",
};

// Words are runs of letters and digits.
const std::string_view OPENING_PATTERN_SOURCE =
    R"re(([\p{L}\p{N}]+)[^\p{L}\p{N}]+([\p{L}\p{N}]+)(?:[^\p{L}\p{N}]+[\p{L}\p{N}]+){2})re";
const std::string_view SENTENCE_PATTERN_SOURCE = "[^.!?\u0964]+[.!?\u0964]?";
const std::string_view URL_PATTERN_SOURCE = R"re(https?://[^\s<>()\]]+)re";
const std::string_view ARTIFACT_PATTERN_SOURCE =
    R"re((?i)\b(?:contentReference|oaicite|oai_citation|turn\d+(?:search|view)\d+|grok_card|attached_file)\b|:::writing)re";

namespace {

// What every match of the markup pattern begins with ("gro": grok_card's "k" may be written
// U+212A, the Kelvin sign).
constexpr std::string_view kArtifactStarts[] = {
    "contentreference", "oaicite", "oai_citation", "turn", "gro", "attached_file", ":::writing"};

constexpr const char *kRuleAbort = "humanize rule must be valid";
constexpr const char *kProtectedAbort = "protected-range regex must be valid";

struct RuleTable {
  std::vector<HumanizeRule> rules;
  RuleTable() {
    rules.reserve(kRuleCount);
    for (const auto &src : HUMANIZE_RULE_SOURCES)
      rules.push_back(
          HumanizeRule{src.texts, Regex(accept_both_spellings(src.pattern), kRuleAbort)});
  }
};

struct ProtectedList {
  std::vector<std::unique_ptr<Regex>> owned;
  std::vector<const Regex *> view;
  explicit ProtectedList(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<Regex>(PROTECTED_PATTERN_SOURCES[i], kProtectedAbort));
      view.push_back(owned.back().get());
    }
  }
};

// Function-local statics give the once-only construction: callers that arrive
// while it runs wait for it. They are leaked on purpose so that a scan on a
// detached thread at exit never meets a destroyed pattern.
template <class T, class... Args> const T &leaked(Args &&...args) {
  return *new T(std::forward<Args>(args)...);
}

} // namespace

std::string accept_both_spellings(std::string_view pattern) {
  const std::string folded = mirvuk::fold_bangla_spelling(pattern);
  std::string out;
  out.reserve(folded.size() * 2);
  for (std::size_t at = 0; at < folded.size();) {
    const auto pair = std::ranges::find_if(mirvuk::SPELLING_PAIRS, [&](const auto &p) {
      return std::string_view(folded).substr(at).starts_with(p.single);
    });
    if (pair == mirvuk::SPELLING_PAIRS.end()) {
      out.push_back(folded[at++]);
      continue;
    }
    out.append("(?:").append(pair->single).append("|").append(pair->split).append(")");
    at += pair->single.size();
  }
  return out;
}

std::span<const HumanizeRule> humanize_rules() {
  static const RuleTable &table = leaked<RuleTable>();
  return table.rules;
}

std::span<const Regex *const> protected_patterns(bool with_links) {
  if (with_links) {
    static const ProtectedList &scan = leaked<ProtectedList>(kScanProtectedCount);
    return scan.view;
  }
  static const ProtectedList &fix = leaked<ProtectedList>(kFixProtectedCount);
  return fix.view;
}

// Searched from a sentence's start only: a sentence whose first word is not followed by three
// more has no match from any later word either, and "\G" keeps PCRE2 from trying them all.
const Regex &opening_pattern() {
  static const Regex &re = leaked<Regex>(
      std::string(R"re(\G[^\p{L}\p{N}]*)re") + std::string(OPENING_PATTERN_SOURCE), kRuleAbort);
  return re;
}
const Regex &address_at_pattern() {
  static const Regex &re = leaked<Regex>(
      "\\G(?:" + std::string(PROTECTED_PATTERN_SOURCES[kAddressPattern]) + ")", kProtectedAbort);
  return re;
}
const Regex &sentence_pattern() {
  static const Regex &re = leaked<Regex>(SENTENCE_PATTERN_SOURCE, kRuleAbort);
  return re;
}
const Regex &url_pattern() {
  static const Regex &re = leaked<Regex>(URL_PATTERN_SOURCE, kRuleAbort);
  return re;
}
const LiteralStartRegex &artifact_pattern() {
  static const LiteralStartRegex &re =
      leaked<LiteralStartRegex>(ARTIFACT_PATTERN_SOURCE, kArtifactStarts, true, kRuleAbort);
  return re;
}

} // namespace tovk::humanize
