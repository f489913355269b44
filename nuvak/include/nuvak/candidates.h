#pragma once
// The result of a key press or a backspace, and the ranked candidates the
// methods build it from.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nuvak {

struct CandidateList {
  // Ranked candidates. `typed` is the Roman input as typed (phonetic method) or
  // the composed Bangla text (fixed-layout method).
  struct Many {
    std::string typed;
    std::vector<std::string> candidates;
    std::size_t selected_index = 0;
    bool ansi = false;
    bool operator==(const Many &) const = default;
  };
  // One output text; empty means that no input is pending.
  struct One {
    std::string text;
    bool ansi = false;
    bool operator==(const One &) const = default;
  };

  std::variant<Many, One> value;

  static CandidateList one(std::string text, bool ansi) { return {One{std::move(text), ansi}}; }
  static CandidateList empty() { return one({}, false); }

  const Many *many() const { return std::get_if<Many>(&value); }
  const One *single() const { return std::get_if<One>(&value); }
  bool operator==(const CandidateList &) const = default;
};

// Kinds in the order of precedence: a correction goes before everything, a
// fallback after everything else.
enum class CandidateKind : std::uint8_t { Autocorrected, Emoji, Dictionary, Fallback };

struct RankedCandidate {
  std::string text;
  CandidateKind kind = CandidateKind::Autocorrected;
  std::uint8_t score = 0; // not used by Autocorrected
  bool operator==(const RankedCandidate &) const = default;
};

// Whether `a` goes before `b`: corrections first; dictionary words and emoji by
// score against each other (two emoji are never ordered); fallbacks last, by score.
bool goes_before(const RankedCandidate &a, const RankedCandidate &b);

// A candidate's kind and score, and where it stood before sorting.
struct RankKey {
  CandidateKind kind;
  std::uint8_t score;
  std::uint32_t index;
};

// Stable sort of `keys` by `goes_before`'s order; `tmp` holds as many keys.
void sort_rank_keys(std::span<RankKey> keys, std::span<RankKey> tmp);

// Stable sort by `goes_before` of candidates of any type with a `kind` and a `score`. The
// order depends on them alone, so the sort runs over small keys and each candidate moves once.
template <typename Candidate> void sort_by_rank(std::vector<Candidate> &ranked) {
  const std::size_t n = ranked.size();
  std::array<RankKey, 128> local;
  std::vector<RankKey> spill;
  std::span<RankKey> keys(local.data(), std::min(n, local.size() / 2));
  std::span<RankKey> tmp(local.data() + local.size() / 2, keys.size());
  if (n > local.size() / 2) {
    spill.resize(2 * n);
    keys = std::span(spill.data(), n);
    tmp = std::span(spill.data() + n, n);
  }
  for (std::size_t i = 0; i < n; ++i)
    keys[i] = {ranked[i].kind, ranked[i].score, static_cast<std::uint32_t>(i)};
  sort_rank_keys(keys, tmp);
  // Place i takes the candidate that was at keys[i].index: each cycle of the permutation
  // moves round once.
  for (std::size_t i = 0; i < n; ++i) {
    if (keys[i].index == i)
      continue;
    Candidate held = std::move(ranked[i]);
    std::size_t at = i;
    while (keys[at].index != i) {
      const std::size_t from = keys[at].index;
      ranked[at] = std::move(ranked[from]);
      keys[at].index = static_cast<std::uint32_t>(at);
      at = from;
    }
    ranked[at] = std::move(held);
    keys[at].index = static_cast<std::uint32_t>(at);
  }
}

// `sort_by_rank`: an insertion sort for up to 20 candidates, a stable merge sort with the same
// comparison beyond.
void sort_ranked_candidates(std::vector<RankedCandidate> &ranked);

// Levenshtein distance counted in Unicode scalar values.
std::size_t edit_distance(std::string_view a, std::string_view b);

// A Dictionary candidate scored 10 x edit distance, capped at 255.
RankedCandidate score_candidates_by_distance(std::string_view word, std::string_view transcription);

// `score_candidates_by_distance` of many words against one transcription, whose characters
// are read once.
class DistanceScorer {
public:
  explicit DistanceScorer(std::string_view transcription);
  RankedCandidate score(std::string word) const;

private:
  static constexpr std::size_t kHeld = 64; // characters of a transcription held as bits

  std::size_t size_ = 0; // the transcription's characters
  // Up to kHeld characters: the places each takes, a bit a place; those of the Bangla block by
  // their place in it (set where `bangla_present_` says, so that a scorer, made at every key,
  // clears two words rather than the table), each other one listed. Only longer transcriptions
  // allocate, kept as characters.
  std::array<std::uint64_t, 2> bangla_present_{};
  std::array<std::uint64_t, 128> bangla_places_;
  std::array<std::uint32_t, kHeld> others_;
  std::array<std::uint64_t, kHeld> other_places_;
  std::size_t other_count_ = 0;
  std::vector<std::uint32_t> long_chars_;
};

// A Many holding the texts of `ranked` in order, without a limit.
CandidateList new_candidate_list(std::string typed, std::span<const RankedCandidate> ranked,
                                 std::size_t selected_index, bool ansi);

} // namespace nuvak
