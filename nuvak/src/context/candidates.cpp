#include "nuvak/candidates.h"

#include <algorithm>

#include "context/utf8_chars.h"

namespace nuvak {
namespace {

using K = CandidateKind;

bool ranked_by_score(K k) {
  return k == K::Emoji || k == K::Dictionary;
}

void insertion_sort(std::vector<RankedCandidate> &v) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    std::size_t j = i;
    while (j > 0 && goes_before(v[i], v[j - 1]))
      --j;
    if (j != i)
      std::rotate(v.begin() + j, v.begin() + i, v.begin() + i + 1);
  }
}

// Own merge sort: the order is not a strict weak ordering (two emoji are never
// ordered), so the standard algorithms' preconditions do not hold.
void merge_sort(std::vector<RankedCandidate> &v, std::vector<RankedCandidate> &tmp, std::size_t lo,
                std::size_t hi) {
  if (hi - lo < 2)
    return;
  const std::size_t mid = lo + (hi - lo) / 2;
  merge_sort(v, tmp, lo, mid);
  merge_sort(v, tmp, mid, hi);
  std::size_t i = lo, j = mid, k = lo;
  while (i < mid && j < hi)
    tmp[k++] = goes_before(v[j], v[i]) ? std::move(v[j++]) : std::move(v[i++]);
  while (i < mid)
    tmp[k++] = std::move(v[i++]);
  while (j < hi)
    tmp[k++] = std::move(v[j++]);
  std::move(tmp.begin() + lo, tmp.begin() + hi, v.begin() + lo);
}

} // namespace

bool goes_before(const RankedCandidate &a, const RankedCandidate &b) {
  if (a.kind == K::Autocorrected)
    return b.kind != K::Autocorrected;
  if (ranked_by_score(a.kind) && b.kind == K::Fallback)
    return true;
  if (ranked_by_score(a.kind) && ranked_by_score(b.kind) &&
      !(a.kind == K::Emoji && b.kind == K::Emoji))
    return a.score < b.score;
  if (a.kind == K::Fallback && b.kind == K::Fallback)
    return a.score < b.score;
  return false;
}

void sort_ranked_candidates(std::vector<RankedCandidate> &ranked) {
  if (ranked.size() <= 20) {
    insertion_sort(ranked);
    return;
  }
  std::vector<RankedCandidate> tmp(ranked.size());
  merge_sort(ranked, tmp, 0, ranked.size());
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  const auto x = chars::split(a);
  const auto y = chars::split(b);
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({up + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[y.size()];
}

RankedCandidate score_candidates_by_distance(std::string_view word,
                                             std::string_view transcription) {
  const std::size_t score = 10 * edit_distance(word, transcription);
  return {std::string(word), K::Dictionary,
          static_cast<std::uint8_t>(std::min<std::size_t>(score, 255))};
}

CandidateList new_candidate_list(std::string typed, std::span<const RankedCandidate> ranked,
                                 std::size_t selected_index, bool ansi) {
  CandidateList::Many many{std::move(typed), {}, selected_index, ansi};
  many.candidates.reserve(ranked.size());
  for (const RankedCandidate &c : ranked)
    many.candidates.push_back(c.text);
  return {std::move(many)};
}

} // namespace nuvak
