#pragma once
// The checker's vocabulary: the fifteen rules, the protected patterns and the
// helper patterns, each compiled once on first use and read-only afterwards.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "humanize/regex_p.h"

namespace tovk::humanize {

// The texts a finding refers to from its source (a rule or the opening check), in static
// storage.
struct FindingTexts {
  std::string_view code;
  std::string_view category;
  std::string_view language;
  std::string_view suggestion;
};

struct HumanizeRuleSource {
  FindingTexts texts; // code is the rule id, category its label, language its scope
  std::string_view pattern;
};

inline constexpr std::size_t kRuleCount = 15;
extern const std::array<HumanizeRuleSource, kRuleCount> HUMANIZE_RULE_SOURCES;

// Repeated-opening texts by language.
extern const FindingTexts REPEATED_OPENING_EN;
extern const FindingTexts REPEATED_OPENING_BN;

// Protected pattern texts in list order; the scan uses all eight, the fixes the first six.
inline constexpr std::size_t kScanProtectedCount = 8;
inline constexpr std::size_t kFixProtectedCount = 6;
extern const std::array<std::string_view, kScanProtectedCount> PROTECTED_PATTERN_SOURCES;
// The e-mail address among them (the scan's only): every match holds exactly one "@".
inline constexpr std::size_t kAddressPattern = 7;

// A sentence's first two words (groups 1 and 2) when it has at least four.
extern const std::string_view OPENING_PATTERN_SOURCE;
extern const std::string_view SENTENCE_PATTERN_SOURCE;
extern const std::string_view URL_PATTERN_SOURCE;
extern const std::string_view ARTIFACT_PATTERN_SOURCE;

struct HumanizeRule {
  const FindingTexts &texts;
  Regex pattern;
};

// `pattern` with every ড় ঢ় য়, in either spelling, matching both: the one code point or the base
// letter followed by the nukta. Only for letters outside character classes.
std::string accept_both_spellings(std::string_view pattern);

// Lazily built, thread-safe, never destroyed before exit.
std::span<const HumanizeRule> humanize_rules();
std::span<const Regex *const> protected_patterns(bool with_links);
// OPENING_PATTERN_SOURCE matched from the start offset on (a sentence's start).
const Regex &opening_pattern();
// The e-mail address pattern matched at the start offset only.
const Regex &address_at_pattern();
const Regex &sentence_pattern();
const Regex &url_pattern();
// Searched from the literals its matches begin with.
const LiteralStartRegex &artifact_pattern();

} // namespace tovk::humanize
