#include <algorithm>
#include <array>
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
    // A continuation byte reads 10xxxxxx: its top bit set and the next one clear. The ones
    // are summed by a multiplication: a popcount is a library call without the instruction.
    const std::uint64_t continuations = (block & ~(block << 1) & 0x8080808080808080ull) >> 7;
    n += 8 - ((continuations * 0x0101010101010101ull) >> 56);
  }
  for (; i < s.size(); ++i)
    n += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
  return n;
}

struct RawFinding {
  std::size_t start;
  std::size_t end;
  const FindingTexts *texts;
};

// Whether a character is a word character of the opening check ([\p{L}\p{N}]), for the
// characters most writing here is made of: U+0000..U+07FF, Bangla and general punctuation.
// Read from the pattern engine once, so that the walk below and the pattern always agree.
class WordChars {
public:
  WordChars() {
    const Regex word("[\\p{L}\\p{N}]", "word-character pattern must be valid");
    MatchScratch scratch;
    std::string one;
    const auto fill = [&](std::size_t at, char32_t first, std::size_t count) {
      for (std::size_t i = 0; i < count; ++i) {
        one.clear();
        utf8::append(one, static_cast<char32_t>(first + i));
        const std::optional<MatchRange> m = word.find(one, 0, scratch);
        table_[at + i] = m && m->start == 0 && m->end == one.size();
      }
    };
    fill(0, 0, kTwoByteEnd);
    fill(kBangla, 0x0980, 0x80);
    fill(kPunctuation, 0x2000, 0x80);
  }

  // 1 for a word character, 0 for another, -1 for one outside the table; `len` is its length.
  int classify(std::string_view s, std::size_t at, std::size_t &len) const {
    const auto b = static_cast<unsigned char>(s[at]);
    if (b < 0x80) {
      len = 1;
      return table_[b];
    }
    if ((b & 0xE0) == 0xC0 && at + 1 < s.size()) {
      len = 2;
      return table_[((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[at + 1]) & 0x3Fu)];
    }
    if ((b == 0xE0 || b == 0xE2) && at + 2 < s.size()) {
      // U+0980..U+09FF is E0 A6 80 .. E0 A7 BF, U+2000..U+207F E2 80 80 .. E2 81 BF.
      const auto b1 = static_cast<unsigned char>(s[at + 1]);
      const unsigned low = b == 0xE0 ? 0xA6 : 0x80;
      if (b1 == low || b1 == low + 1) {
        len = 3;
        return table_[(b == 0xE0 ? kBangla : kPunctuation) + ((b1 - low) << 6) +
                      (static_cast<unsigned char>(s[at + 2]) & 0x3Fu)];
      }
    }
    return -1;
  }

private:
  static constexpr std::size_t kTwoByteEnd = 0x800;
  static constexpr std::size_t kBangla = kTwoByteEnd;
  static constexpr std::size_t kPunctuation = kBangla + 0x80;
  std::array<std::uint8_t, kPunctuation + 0x80> table_{};
};

const WordChars &word_chars() {
  static const WordChars &chars = *new WordChars(); // leaked, as the patterns are
  return chars;
}

enum class Opening { kFound, kShort, kUnknown };

// The opening pattern's first two words (words[1] and words[2]) of the sentence [from, to),
// found by walking its characters: kShort when it has fewer than four words, kUnknown when
// a character lies outside WordChars' table and the pattern has to decide. A sentence's
// pattern search costs as much as the search that found the sentence.
Opening first_two_words(std::string_view text, std::size_t from, std::size_t to,
                        MatchRange words[3]) {
  const WordChars &chars = word_chars();
  unsigned complete = 0;
  bool in_word = false;
  for (std::size_t at = from, len = 0; at < to; at += len) {
    const int word = chars.classify(text, at, len);
    if (word < 0)
      return Opening::kUnknown;
    if (word == static_cast<int>(in_word))
      continue;
    if (word) {
      if (complete == 3)
        return Opening::kFound;
      if (complete < 2)
        words[complete + 1].start = at;
    } else {
      if (complete < 2)
        words[complete + 1].end = at;
      ++complete;
    }
    in_word = word;
  }
  return Opening::kShort;
}

void find_repeated_openings(std::string_view text, std::string_view masked,
                            std::vector<RawFinding> &out) {
  MatchScratch scratch;
  std::optional<MatchScratch> groups_scratch;
  std::unordered_map<std::string, unsigned, TextHash, std::equal_to<>> counts;
  std::string key; // one buffer: only an opening seen first is copied, into the map
  sentence_pattern().for_each(masked, scratch, [&](MatchRange sentence) {
    // Only the first two words and whether there are at least four matter.
    MatchRange words[3];
    switch (first_two_words(masked, sentence.start, sentence.end, words)) {
    case Opening::kFound:
      break;
    case Opening::kShort:
      return;
    case Opening::kUnknown:
      if (!groups_scratch)
        groups_scratch.emplace(3);
      if (!opening_pattern().find_groups(masked.substr(0, sentence.end), sentence.start,
                                         *groups_scratch, words))
        return;
    }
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

  // Protected text reads as spaces, keeping its line breaks; a text without any is read as is.
  const std::vector<ByteRange> spans = spans_of(text, true, scratch);
  std::string masked_copy;
  if (!spans.empty())
    masked_copy.assign(text);
  for (const ByteRange &span : spans)
    for (std::size_t i = span.start; i < span.end; ++i) {
      const char c = masked_copy[i];
      masked_copy[i] = c == '\n' || c == '\r' ? c : ' ';
    }
  const std::string_view masked = spans.empty() ? text : std::string_view(masked_copy);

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
      // One forward search counts the line breaks and finds the last.
      const char *line_start = nullptr;
      const char *end = text.data() + r.start;
      for (const char *p = text.data() + pos;
           (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));
           line_start = ++p)
        ++line;
      if (line_start == nullptr)
        column += count_lead_bytes(text.substr(pos, r.start - pos));
      else
        column = 1 + count_lead_bytes({line_start, static_cast<std::size_t>(end - line_start)});
      pos = r.start;
    }
    HumanizeFinding &f = findings.emplace_back();
    f.code = FindingText::of_static(r.texts->code);
    f.category = FindingText::of_static(r.texts->category);
    f.language = FindingText::of_static(r.texts->language);
    f.line = line;
    f.column = column;
    f.matched_text = text.substr(r.start, r.end - r.start);
    f.suggestion = FindingText::of_static(r.texts->suggestion);
  }
  return findings;
}

} // namespace tovk::humanize
