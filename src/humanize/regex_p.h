#pragma once
// A thin PCRE2 wrapper for the checker's built-in patterns. Patterns are written
// in the checker's own syntax and translated once at compile time (see
// translate_pattern). A compiled Regex is immutable and shared between threads;
// every search brings its own MatchScratch.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace tovk::humanize {

struct MatchRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

// Per-call scratch memory for matching; cheap to create, never shared. It holds the match and
// `groups - 1` captured groups.
class MatchScratch {
public:
  explicit MatchScratch(std::size_t groups = 1);
  ~MatchScratch();
  MatchScratch(const MatchScratch &) = delete;
  MatchScratch &operator=(const MatchScratch &) = delete;
  pcre2_real_match_data_8 *get() const { return data_; }

private:
  pcre2_real_match_data_8 *data_;
};

// Rewrites a pattern into PCRE2 syntax with the same meaning:
// - "\b" becomes an explicit Unicode word boundary. A word character is one of
//   \p{Alphabetic}, \p{M} (marks), \p{Nd}, \p{Pc} and \p{Join_Control} (the
//   UTS #18 definition). PCRE2's own \b knows only letters, numbers and "_",
//   so it would see a boundary inside "delvé" written with a combining accent.
// - "\s" becomes the explicit Unicode White_Space set; PCRE2's UCP \s also
//   takes U+180E, which is no longer white space.
// Everything else keeps its PCRE2 meaning under UTF + UCP: \d is \p{Nd},
// \p{L}/\p{N} are the general categories, "(?i)" folds case by Unicode simple
// folding, "." stops only at a line feed, and "$" without "(?m)" matches only
// at the very end (DOLLAR_ENDONLY).
std::string translate_pattern(std::string_view pattern);

// Calls f(MatchRange) for every successive non-overlapping match of `re.find`.
template <class R, class F>
void for_each_match(const R &re, std::string_view subject, MatchScratch &scratch, F &&f) {
  std::size_t from = 0;
  while (from <= subject.size()) {
    auto m = re.find(subject, from, scratch);
    if (!m)
      break;
    f(*m);
    from = m->end;
    // None of the patterns can match empty; step over one character anyway
    // so that such a match could never loop.
    if (m->end == m->start) {
      ++from;
      while (from < subject.size() && (static_cast<unsigned char>(subject[from]) & 0xC0) == 0x80)
        ++from;
    }
  }
}

class Regex {
public:
  // Aborts with `abort_message` when the pattern does not compile: the
  // patterns are built in, so a failure is a broken build.
  Regex(std::string_view pattern, const char *abort_message);
  ~Regex();
  Regex(const Regex &) = delete;
  Regex &operator=(const Regex &) = delete;
  Regex(Regex &&other) noexcept : code_(std::exchange(other.code_, nullptr)) {}
  Regex &operator=(Regex &&) = delete;

  // The leftmost match starting at or after `from`. `subject` is the whole
  // text (lookbehinds see what precedes `from`) and must be valid UTF-8.
  std::optional<MatchRange> find(std::string_view subject, std::size_t from,
                                 MatchScratch &scratch) const;
  // `find` that also gives captured groups: `groups[0]` is the match, `groups[i]` group i.
  // `scratch` must hold as many groups. False when there is no match.
  bool find_groups(std::string_view subject, std::size_t from, MatchScratch &scratch,
                   std::span<MatchRange> groups) const;

  // Calls f(MatchRange) for every successive non-overlapping match.
  template <class F> void for_each(std::string_view subject, MatchScratch &scratch, F &&f) const {
    for_each_match(*this, subject, scratch, f);
  }

private:
  pcre2_real_code_8 *code_;
};

// A pattern each match of which begins with one of a few ASCII literals, searched by trying
// only the places where one of them stands, each anchored. PCRE2 alone would be started at
// every byte that could begin a match, and the fixes search many short stretches of prose
// full of such bytes and, mostly, without a match. Finds exactly what the pattern finds.
class LiteralStartRegex {
public:
  // `starts` are ASCII, at least three bytes, lower-case when `caseless` (the pattern's "(?i)"),
  // and hold no "k" or "s": U+212A and U+017F fold to those, so a literal with them could miss
  // a match; six different first three bytes at most. Aborts otherwise, as for a pattern that
  // does not compile.
  LiteralStartRegex(std::string_view pattern, std::span<const std::string_view> starts,
                    bool caseless, const char *abort_message);

  // Regex::find's leftmost match at or after `from`.
  std::optional<MatchRange> find(std::string_view subject, std::size_t from,
                                 MatchScratch &scratch) const;
  template <class F> void for_each(std::string_view subject, MatchScratch &scratch, F &&f) const {
    for_each_match(*this, subject, scratch, f);
  }

private:
  using Bytes16 = unsigned char __attribute__((vector_size(16)));
  static constexpr std::size_t kMaxLeads = 6;

  bool starts_at(std::string_view subject, std::size_t at) const;
  // Lanes of ones where a start's first three bytes may stand in the 16 bytes from `block`.
  Bytes16 lead_hits(const unsigned char *block) const;
  // The first match from a place among `hits`, which lie `at` bytes into the subject.
  std::optional<MatchRange> try_hits(std::string_view subject, std::size_t at, Bytes16 hits,
                                     MatchScratch &scratch) const;

  Regex anchored_;
  std::span<const std::string_view> starts_;
  bool caseless_;
  // The distinct first three bytes of the starts (with bit 0x20 set when caseless), compared
  // sixteen places at a time; unused ones are 0xFF bytes, which valid UTF-8 never holds.
  Bytes16 first_[kMaxLeads];
  Bytes16 second_[kMaxLeads];
  Bytes16 third_[kMaxLeads];
};

} // namespace tovk::humanize
