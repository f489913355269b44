#pragma once
// The result of a key press or a backspace, and the ranked candidates the
// methods build it from.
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

// Stable sort by `goes_before`: an insertion sort for up to 20 candidates,
// a stable merge sort with the same comparison beyond.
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
  std::vector<std::uint32_t> chars_;
};

// A Many holding the texts of `ranked` in order, without a limit.
CandidateList new_candidate_list(std::string typed, std::span<const RankedCandidate> ranked,
                                 std::size_t selected_index, bool ansi);

} // namespace nuvak
