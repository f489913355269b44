#include <algorithm>
#include <optional>
#include <vector>

#include "base/utf8.h"
#include "humanize/fixes_p.h"
#include "humanize/humanize.h"
#include "humanize/rules_p.h"
#include "humanize/text_p.h"
#include "support/url.h"

namespace tovk::humanize {

using url::FormPairs;
using url::parse_form_urlencoded;
using url::parse_url;
using url::serialize_form_urlencoded;
using url::serialize_url;

namespace {

bool is_trailing_punctuation(char c) {
  return c == ',' || c == '.' || c == ';' || c == ':' || c == '!' || c == '?';
}

bool is_tracking_key(std::string_view key) {
  if (key.size() < 4)
    return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
    if (c != "utm_"[i])
      return false;
  }
  return true;
}

// The address with its tracking keys gone, or nothing when it keeps every
// key (or does not parse) and must stay exactly as written.
std::optional<std::string> without_tracking(std::string_view address) {
  // A key can only read "utm_" when the address spells it (in any case) or percent-encodes
  // something: most addresses need no parsing.
  bool may_track = address.find('%') != std::string_view::npos;
  for (std::size_t sign = address.find('_', 3); !may_track && sign != std::string_view::npos;
       sign = address.find('_', sign + 1))
    may_track = is_tracking_key(address.substr(sign - 3, 4));
  if (!may_track)
    return std::nullopt;
  auto url = parse_url(address);
  if (!url || !url->query)
    return std::nullopt;
  FormPairs pairs = parse_form_urlencoded(*url->query);
  const auto kept = std::remove_if(pairs.begin(), pairs.end(),
                                   [](const auto &pair) { return is_tracking_key(pair.first); });
  if (kept == pairs.end())
    return std::nullopt;
  pairs.erase(kept, pairs.end());
  url->query.reset();
  if (!pairs.empty())
    url->query = serialize_form_urlencoded(pairs);
  return serialize_url(*url);
}

// Drops tracking keys from every address in `text` into `out`; adds one fix per rewritten
// address. Returns whether it rewrote any; `out` is left alone when not, since most stretches
// keep every address as written.
bool without_tracking_keys(std::string_view text, MatchScratch &scratch, std::uint64_t &fix_count,
                           std::string &out) {
  std::string built;
  std::size_t copied = 0;
  bool rewrote = false;
  url_pattern().for_each(text, scratch, [&](MatchRange m) {
    std::string_view address = text.substr(m.start, m.end - m.start);
    std::size_t tail = address.size();
    while (tail > 0 && is_trailing_punctuation(address[tail - 1]))
      --tail;
    address = address.substr(0, tail);
    auto rewritten = without_tracking(address);
    if (!rewritten)
      return;
    if (!rewrote)
      built.reserve(text.size());
    rewrote = true;
    built.append(text, copied, m.start - copied);
    built += *rewritten;
    copied = m.start + tail;
    ++fix_count;
  });
  if (!rewrote)
    return false;
  built.append(text, copied);
  out = std::move(built);
  return true;
}

// Deletes leaked markup from `text` into `out`; adds one fix per match. Returns whether it
// deleted any (`out` is left alone when not).
bool without_markup(std::string_view text, MatchScratch &scratch, std::uint64_t &fix_count,
                    std::string &out) {
  std::string built;
  std::size_t copied = 0;
  bool deleted = false;
  artifact_pattern().for_each(text, scratch, [&](MatchRange m) {
    if (!deleted)
      built.reserve(text.size());
    built.append(text, copied, m.start - copied);
    copied = m.end;
    ++fix_count;
    deleted = true;
  });
  if (!deleted)
    return false;
  built.append(text, copied);
  out = std::move(built);
  return true;
}

// The cleaned stretch into `out` when cleaning changed it; false (and `out` untouched) when it
// stays as written.
bool clean_stretch(std::string_view stretch, MatchScratch &scratch, std::uint64_t &fix_count,
                   std::string &out) {
  std::string text;
  bool changed = without_tracking_keys(stretch, scratch, fix_count, text);
  std::string_view current = changed ? std::string_view(text) : stretch;
  // Deleting markup can join a new address ("https:/oaicite/x.org?utm_source=a"): the
  // address pass runs again until nothing more goes, so a second run finds nothing to do.
  // Each round shortens the text, so the loop ends.
  std::string deleted;
  while (without_markup(current, scratch, fix_count, deleted)) {
    changed = true;
    text = std::move(deleted);
    std::string rewritten;
    if (without_tracking_keys(text, scratch, fix_count, rewritten))
      text = std::move(rewritten);
    current = text;
  }
  if (changed)
    out = std::move(text);
  return changed;
}

} // namespace

CleanedSegment clean_text_segment(std::string_view stretch) {
  MatchScratch scratch;
  CleanedSegment result;
  if (!clean_stretch(stretch, scratch, result.fix_count, result.text))
    result.text.assign(stretch);
  return result;
}

namespace {

struct FixRound {
  std::string text;
  std::uint64_t fix_count = 0;
  std::vector<ByteRange> kept; // the protected spans, where they stand in `text`
  bool may_move_spans = false;
};

// Whether fixing a stretch can change what the fixed text protects: it holds a delimiter
// of code or quotations (a rewritten address percent-encodes some) or the ">" of a quoted
// line, or it was cleaned away between two spans, which then touch ("``" and "````").
bool may_move_spans(std::string_view stretch, bool cleaned_away_between_spans) {
  if (cleaned_away_between_spans)
    return true;
  // One fast search per character: stretches are most of the text.
  for (char c : {'`', '~', '"', '>'})
    if (stretch.find(c) != std::string_view::npos)
      return true;
  return stretch.find("\u201c") != std::string_view::npos ||
         stretch.find("\u201d") != std::string_view::npos;
}

FixRound fix_round(std::string_view text, const std::vector<ByteRange> &spans) {
  FixRound round;
  round.text.reserve(text.size());
  MatchScratch scratch;
  std::string cleaned;
  std::size_t from = 0;
  auto clean = [&](std::size_t to) {
    const std::string_view stretch = text.substr(from, to - from);
    std::uint64_t fixes = 0;
    if (!clean_stretch(stretch, scratch, fixes, cleaned)) {
      round.text += stretch;
      return;
    }
    if (fixes > 0 && may_move_spans(stretch, cleaned.empty() && from > 0 && to < text.size()))
      round.may_move_spans = true;
    round.text += cleaned;
    round.fix_count += fixes;
  };
  for (const ByteRange &span : spans) {
    clean(span.start);
    const std::size_t at = round.text.size();
    round.text.append(text, span.start, span.end - span.start);
    // Spans left touching by a stretch cleaned away read as one, as the scan reads them.
    if (!round.kept.empty() && round.kept.back().end == at)
      round.kept.back().end = round.text.size();
    else
      round.kept.push_back(ByteRange{at, round.text.size()});
    from = span.end;
  }
  clean(text.size());
  return round;
}

} // namespace

FixedText apply_humanize_fixes(std::string_view input) {
  const std::optional<std::string> repaired = utf8::repaired(input);
  const std::string_view text = repaired ? std::string_view(*repaired) : input;
  FixRound round = fix_round(text, protected_spans_of_valid(text, false));
  std::uint64_t fix_count = round.fix_count;
  // A deletion can join backtick or tilde runs ("``", markup, "````") into a fence that
  // protects other text than before, and a second run would then find more to fix. So the
  // fixed text is run again until its protected spans are the ones the last round kept;
  // every cleaned stretch is already as clean as it gets. A round that fixes nothing ends
  // it, and every other round deletes markup or a tracking key, so it ends.
  while (round.fix_count > 0 && round.may_move_spans) {
    std::vector<ByteRange> spans = protected_spans_of_valid(round.text, false);
    if (spans == round.kept)
      break;
    FixRound next = fix_round(round.text, spans);
    fix_count += next.fix_count;
    round = std::move(next);
  }
  return FixedText{std::move(round.text), fix_count};
}

HumanizeReport build_humanize_report(std::string_view input_text,
                                     std::vector<HumanizeFinding> before,
                                     std::vector<HumanizeFinding> after,
                                     std::uint64_t applied_fix_count) {
  HumanizeReport report;
  report.language = std::string(detect_text_language(input_text));
  report.input_issue_count = before.size();
  report.remaining_issue_count = after.size();
  report.applied_fix_count = applied_fix_count;
  report.is_clean = after.empty();
  for (const HumanizeFinding &f : after)
    report.remaining_categories.emplace_back(f.category.view());
  // std::string compares as unsigned bytes, which is UTF-8 byte order.
  std::sort(report.remaining_categories.begin(), report.remaining_categories.end());
  report.remaining_categories.erase(
      std::unique(report.remaining_categories.begin(), report.remaining_categories.end()),
      report.remaining_categories.end());
  report.before = std::move(before);
  report.after = std::move(after);
  return report;
}

} // namespace tovk::humanize
