#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/utf8.h"
#include "humanize/fixes_p.h"
#include "humanize/humanize.h"
#include "humanize/rules_p.h"
#include "humanize/text_p.h"
#include "support/text.h"

namespace tovk::humanize {
namespace {

// Hashes std::string and std::string_view alike, so a lookup needs no copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

bool has_bangla(std::string_view s) {
  // U+0980..U+09FF is E0 A6 80 .. E0 A7 BF in UTF-8.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) == 0xE0) {
      const auto b = static_cast<unsigned char>(s[i + 1]);
      if (b == 0xA6 || b == 0xA7)
        return true;
    }
  }
  return false;
}

bool has_ascii_letter(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Whether byte `b` ends the stretch before an "@" that an address can start in: an ASCII byte
// outside the local part's letters, digits and "._%+-". Other bytes are passed over, since
// under case folding a few letters of other scripts match as well.
bool ends_local_part(unsigned char b) {
  if (b >= 0x80)
    return false;
  const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
  return !alnum && b != '.' && b != '_' && b != '%' && b != '+' && b != '-';
}

} // namespace

void for_each_address(std::string_view text, MatchScratch &scratch,
                      const std::function<void(MatchRange)> &f) {
  // An address holds exactly one "@" and reaches back from it only over its local part, so
  // only the starts in the stretch before each "@" are tried, each anchored; the pattern
  // itself, starting with a repeated class, would be tried at every position of the text.
  const Regex &at = address_at_pattern();
  std::size_t pos = 0;
  while (pos < text.size()) {
    const void *found = std::memchr(text.data() + pos, '@', text.size() - pos);
    if (found == nullptr)
      return;
    const auto sign = static_cast<std::size_t>(static_cast<const char *>(found) - text.data());
    std::size_t from = sign;
    while (from > pos && !ends_local_part(static_cast<unsigned char>(text[from - 1])))
      --from;
    std::optional<MatchRange> match;
    for (std::size_t start = from; start < sign && !match; ++start)
      if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) // a character's first byte
        match = at.find(text, start, scratch);
    if (!match) {
      pos = sign + 1;
      continue;
    }
    f(*match);
    pos = match->end;
  }
}

namespace {

std::vector<ByteRange> spans_of(std::string_view text, bool with_links, MatchScratch &scratch) {
  std::vector<ByteRange> ranges;
  const auto patterns = protected_patterns(with_links);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const auto add = [&](MatchRange m) { ranges.push_back(ByteRange{m.start, m.end}); };
    if (i == kAddressPattern)
      for_each_address(text, scratch, add);
    else
      patterns[i]->for_each(text, scratch, add);
  }
  std::stable_sort(ranges.begin(), ranges.end(),
                   [](const ByteRange &a, const ByteRange &b) { return a.start < b.start; });
  std::vector<ByteRange> merged;
  for (const ByteRange &r : ranges) {
    if (!merged.empty() && r.start <= merged.back().end)
      merged.back().end = std::max(merged.back().end, r.end);
    else
      merged.push_back(r);
  }
  return merged;
}

// The characters of valid UTF-8, counted as the bytes that begin them, eight bytes at a time.
std::uint64_t count_lead_bytes(std::string_view s) {
  std::uint64_t n = 0;
  std::size_t i = 0;
  for (; s.size() - i >= 8; i += 8) {
    std::uint64_t block;
    std::memcpy(&block, s.data() + i, 8);
    // A continuation byte reads 10xxxxxx: its top bit set and the next one clear.
    n += 8 - static_cast<std::uint64_t>(
                 std::popcount(block & ~(block << 1) & 0x8080808080808080ull));
  }
  for (; i < s.size(); ++i)
    n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return n;
}

std::uint64_t count_newlines(std::string_view s) {
  std::uint64_t n = 0;
  for (const char *p = s.data(), *end = s.data() + s.size();
       (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
       ++p)
    ++n;
  return n;
}

struct RawFinding {
  std::size_t start;
  std::size_t end;
  const FindingTexts *texts;
};

void find_repeated_openings(std::string_view text, std::string_view masked,
                            std::vector<RawFinding> &out) {
  const Regex &opening = opening_pattern();
  MatchScratch scratch;
  MatchScratch groups_scratch(3);
  std::unordered_map<std::string, unsigned, TextHash, std::equal_to<>> counts;
  std::string key; // one buffer: only an opening seen first is copied, into the map
  sentence_pattern().for_each(masked, scratch, [&](MatchRange sentence) {
    // Only the first two words and whether there are at least four matter.
    MatchRange words[3];
    if (!opening.find_groups(masked.substr(0, sentence.end), sentence.start, groups_scratch, words))
      return;
    const MatchRange first = words[1], second = words[2];
    key.clear();
    append_lower_word(key, masked.substr(first.start, first.end - first.start));
    key += ' ';
    append_lower_word(key, masked.substr(second.start, second.end - second.start));
    auto seen = counts.find(key);
    if (seen == counts.end()) {
      counts.emplace(key, 1);
      return;
    }
    if (++seen->second != 2)
      return;
    const std::string_view matched = text.substr(first.start, second.end - first.start);
    out.push_back(RawFinding{first.start, second.end,
                             has_bangla(matched) ? &REPEATED_OPENING_BN : &REPEATED_OPENING_EN});
  });
}

} // namespace

std::string_view detect_text_language(std::string_view text) {
  const bool bn = has_bangla(text);
  const bool latin = has_ascii_letter(text);
  if (bn && latin)
    return "mixed";
  return bn ? "bn" : "en";
}

std::vector<ByteRange> protected_spans(std::string_view text, bool with_links) {
  const std::optional<std::string> repaired = utf8::repaired(text);
  MatchScratch scratch;
  return spans_of(repaired ? std::string_view(*repaired) : text, with_links, scratch);
}

std::vector<ByteRange> protected_spans_of_valid(std::string_view text, bool with_links) {
  MatchScratch scratch;
  return spans_of(text, with_links, scratch);
}

std::vector<HumanizeFinding> scan_humanize_findings(std::string_view input) {
  const std::optional<std::string> repaired = utf8::repaired(input);
  const std::string_view text = repaired ? std::string_view(*repaired) : input;
  MatchScratch scratch;

  std::string masked(text);
  for (const ByteRange &span : spans_of(text, true, scratch))
    for (std::size_t i = span.start; i < span.end; ++i)
      if (masked[i] != '\n' && masked[i] != '\r')
        masked[i] = ' ';

  std::vector<RawFinding> raw;
  for (const HumanizeRule &rule : humanize_rules())
    rule.pattern.for_each(masked, scratch, [&](MatchRange m) {
      raw.push_back(RawFinding{m.start, m.end, &rule.texts});
    });
  find_repeated_openings(text, masked, raw);

  // Byte order is line-then-column order, and one sweep then gives positions.
  std::stable_sort(raw.begin(), raw.end(),
                   [](const RawFinding &a, const RawFinding &b) { return a.start < b.start; });
  std::vector<HumanizeFinding> findings;
  findings.reserve(raw.size());
  std::size_t pos = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  for (const RawFinding &r : raw) {
    if (r.start > pos) {
      const std::string_view between = text.substr(pos, r.start - pos);
      const std::size_t last_newline = between.rfind('\n');
      if (last_newline == std::string_view::npos) {
        column += count_lead_bytes(between);
      } else {
        line += count_newlines(between.substr(0, last_newline + 1));
        column = 1 + count_lead_bytes(between.substr(last_newline + 1));
      }
      pos = r.start;
    }
    findings.push_back(HumanizeFinding{
        .code = std::string(r.texts->code),
        .category = std::string(r.texts->category),
        .language = std::string(r.texts->language),
        .line = line,
        .column = column,
        .matched_text = std::string(text.substr(r.start, r.end - r.start)),
        .suggestion = std::string(r.texts->suggestion),
    });
  }
  return findings;
}

} // namespace tovk::humanize
