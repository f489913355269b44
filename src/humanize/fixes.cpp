#include <algorithm>
#include <optional>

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

// Drops tracking keys from every address in `text`; adds one fix per rewritten address.
std::string without_tracking_keys(std::string_view text, MatchScratch &scratch,
                                  std::uint64_t &fix_count) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  url_pattern().for_each(text, scratch, [&](MatchRange m) {
    out.append(text, copied, m.start - copied);
    copied = m.end;
    std::string_view address = text.substr(m.start, m.end - m.start);
    std::size_t tail = address.size();
    while (tail > 0 && is_trailing_punctuation(address[tail - 1]))
      --tail;
    const std::string_view punctuation = address.substr(tail);
    address = address.substr(0, tail);
    if (auto rewritten = without_tracking(address)) {
      out += *rewritten;
      ++fix_count;
    } else {
      out += address;
    }
    out += punctuation;
  });
  out.append(text, copied);
  return out;
}

// Deletes leaked markup from `text`; adds one fix per match. Returns whether it deleted any.
bool without_markup(std::string &text, MatchScratch &scratch, std::uint64_t &fix_count) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  bool deleted = false;
  artifact_pattern().for_each(text, scratch, [&](MatchRange m) {
    out.append(text, copied, m.start - copied);
    copied = m.end;
    ++fix_count;
    deleted = true;
  });
  if (!deleted)
    return false;
  out.append(text, copied);
  text = std::move(out);
  return true;
}

} // namespace

CleanedSegment clean_text_segment(std::string_view stretch) {
  MatchScratch scratch;
  CleanedSegment result;
  result.text = without_tracking_keys(stretch, scratch, result.fix_count);
  // Deleting markup can join a new address ("https:/oaicite/x.org?utm_source=a"): the
  // address pass runs again until nothing more goes, so a second run finds nothing to do.
  // Each round shortens the text, so the loop ends.
  while (without_markup(result.text, scratch, result.fix_count))
    result.text = without_tracking_keys(result.text, scratch, result.fix_count);
  return result;
}

FixedText apply_humanize_fixes(std::string_view input) {
  const std::optional<std::string> repaired = utf8::repaired(input);
  const std::string_view text = repaired ? std::string_view(*repaired) : input;
  FixedText out;
  out.text.reserve(text.size());
  std::size_t from = 0;
  auto clean = [&](std::size_t to) {
    CleanedSegment seg = clean_text_segment(text.substr(from, to - from));
    out.text += seg.text;
    out.applied_fix_count += seg.fix_count;
  };
  for (const ByteRange &span : protected_spans_of_valid(text, false)) {
    clean(span.start);
    out.text.append(text, span.start, span.end - span.start);
    from = span.end;
  }
  clean(text.size());
  return out;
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
    report.remaining_categories.push_back(f.category);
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
