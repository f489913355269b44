#include "nuvak/candidates.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "context/utf8_chars.h"

namespace nuvak {
namespace {

using K = CandidateKind;

bool ranked_by_score(K k) {
  return k == K::Emoji || k == K::Dictionary;
}

// The order depends on kind and score alone, so the sorts run over these small keys and the
// candidates move once at the end.
using SortKey = RankKey;

bool kind_score_before(K a_kind, std::uint8_t a_score, K b_kind, std::uint8_t b_score) {
  if (a_kind == K::Autocorrected)
    return b_kind != K::Autocorrected;
  if (ranked_by_score(a_kind) && b_kind == K::Fallback)
    return true;
  if (ranked_by_score(a_kind) && ranked_by_score(b_kind) &&
      !(a_kind == K::Emoji && b_kind == K::Emoji))
    return a_score < b_score;
  if (a_kind == K::Fallback && b_kind == K::Fallback)
    return a_score < b_score;
  return false;
}

bool key_before(const SortKey &a, const SortKey &b) {
  return kind_score_before(a.kind, a.score, b.kind, b.score);
}

void insertion_sort(std::span<SortKey> v) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    std::size_t j = i;
    while (j > 0 && key_before(v[i], v[j - 1]))
      --j;
    if (j != i)
      std::rotate(v.begin() + j, v.begin() + i, v.begin() + i + 1);
  }
}

// Own merge sort: the order is not a strict weak ordering (two emoji are never
// ordered), so the standard algorithms' preconditions do not hold.
void merge_sort(std::span<SortKey> v, std::span<SortKey> tmp, std::size_t lo, std::size_t hi) {
  if (hi - lo < 2)
    return;
  const std::size_t mid = lo + (hi - lo) / 2;
  merge_sort(v, tmp, lo, mid);
  merge_sort(v, tmp, mid, hi);
  std::size_t i = lo, j = mid, k = lo;
  while (i < mid && j < hi)
    tmp[k++] = key_before(v[j], v[i]) ? v[j++] : v[i++];
  while (i < mid)
    tmp[k++] = v[i++];
  while (j < hi)
    tmp[k++] = v[j++];
  std::copy(tmp.begin() + lo, tmp.begin() + hi, v.begin() + lo);
}

// A stable sort of `keys` by one number each, when `goes_before` orders them as that number
// does: every stable sort then gives the one order the merge sort would. That holds unless
// two emoji of different scores have a dictionary word scored between them (or at either end),
// where two emoji that are never ordered would sort apart; then it sorts nothing and says so.
bool counting_sort(std::span<SortKey> keys, std::span<SortKey> out) {
  int emoji_low = 256, emoji_high = -1;
  for (const SortKey &k : keys)
    if (k.kind == K::Emoji) {
      emoji_low = std::min<int>(emoji_low, k.score);
      emoji_high = std::max<int>(emoji_high, k.score);
    }
  if (emoji_low < emoji_high)
    for (const SortKey &k : keys)
      if (k.kind == K::Dictionary && k.score >= emoji_low && k.score <= emoji_high)
        return false;
  // Corrections first; then dictionary words and emoji by score, every emoji taking the
  // lowest emoji score; fallbacks last by score.
  auto rank = [&](const SortKey &k) -> std::size_t {
    switch (k.kind) {
    case K::Autocorrected:
      return 0;
    case K::Dictionary:
      return 1 + k.score;
    case K::Emoji:
      return 1 + static_cast<std::size_t>(emoji_low);
    case K::Fallback:
      return 257 + k.score;
    }
    return 0;
  };
  // Only the ranks up to the highest present are summed: a list's ranks are few and low but
  // for its fallbacks, which follow 256 ranks nothing takes.
  std::array<std::uint32_t, 514> starts{};
  std::size_t low = 0, high = 256; // the highest rank present below 257, and from 257 on
  for (const SortKey &k : keys) {
    const std::size_t r = rank(k);
    ++starts[r + 1];
    if (r < 257)
      low = std::max(low, r);
    else
      high = std::max(high, r);
  }
  for (std::size_t r = 1; r <= low + 1; ++r)
    starts[r] += starts[r - 1];
  if (low + 1 < 257)
    starts[257] += starts[low + 1]; // no rank from low + 1 to 256 is present
  for (std::size_t r = 258; r <= high + 1; ++r)
    starts[r] += starts[r - 1];
  for (const SortKey &k : keys)
    out[starts[rank(k)]++] = k;
  std::copy(out.begin(), out.end(), keys.begin());
  return true;
}

} // namespace

void sort_rank_keys(std::span<RankKey> keys, std::span<RankKey> tmp) {
  if (keys.size() <= 20)
    insertion_sort(keys);
  else if (!counting_sort(keys, tmp.first(keys.size())))
    merge_sort(keys, tmp, 0, keys.size());
}

bool goes_before(const RankedCandidate &a, const RankedCandidate &b) {
  return kind_score_before(a.kind, a.score, b.kind, b.score);
}

void sort_ranked_candidates(std::vector<RankedCandidate> &ranked) {
  sort_by_rank(ranked);
}

namespace {

// Characters packed as their bytes (at most four, none zero after the first), so that two
// compare equal exactly when their bytes do. Words fit on the stack; longer texts spill.
class PackedChars {
public:
  explicit PackedChars(std::string_view s) {
    std::uint32_t *out = local_.data();
    const auto *bytes = reinterpret_cast<const unsigned char *>(s.data());
    for (std::size_t pos = 0; pos < s.size();) {
      std::uint32_t packed = bytes[pos];
      if (packed < 0x80) {
        ++pos;
      } else if (is_three_byte(s, pos)) {
        packed |= (std::uint32_t{bytes[pos + 1]} << 8) | (std::uint32_t{bytes[pos + 2]} << 16);
        pos += 3;
      } else {
        const std::size_t len = tovk::utf8::sequence_length(s, pos);
        for (std::size_t i = 1; i < len; ++i)
          packed |= static_cast<std::uint32_t>(bytes[pos + i]) << (8 * i);
        pos += len;
      }
      if (size_ == local_.size()) {
        spill_.assign(local_.begin(), local_.end());
        out = nullptr;
      }
      if (out != nullptr)
        out[size_] = packed;
      else
        spill_.push_back(packed);
      ++size_;
    }
  }
  std::size_t size() const { return size_; }
  const std::uint32_t *data() const {
    return size_ > local_.size() ? spill_.data() : local_.data();
  }

private:
  // A well-formed sequence of the Bangla block (E0 A6..A7 xx) or of the joiners and marks of
  // E2 80 xx, which are every character of the candidates but a few: checked without the
  // general decoder, which would give the same length.
  static bool is_three_byte(std::string_view s, std::size_t pos) {
    if (s.size() - pos < 3)
      return false;
    const auto *b = reinterpret_cast<const unsigned char *>(s.data()) + pos;
    return ((b[0] == 0xE0 && (b[1] == 0xA6 || b[1] == 0xA7)) || (b[0] == 0xE2 && b[1] == 0x80)) &&
           (b[2] & 0xC0) == 0x80;
  }

  std::array<std::uint32_t, 64> local_;
  std::vector<std::uint32_t> spill_;
  std::size_t size_ = 0;
};

} // namespace

namespace {

std::size_t distance(const std::uint32_t *x, std::size_t n, const std::uint32_t *y, std::size_t m) {
  // A shared beginning and end cost nothing, and leaving them out leaves the distance as it
  // is: candidates mostly differ from the transcription in a letter or two.
  while (n > 0 && m > 0 && *x == *y) {
    ++x;
    ++y;
    --n;
    --m;
  }
  while (n > 0 && m > 0 && x[n - 1] == y[m - 1]) {
    --n;
    --m;
  }
  if (n == 0 || m == 0)
    return n + m;
  std::array<std::size_t, 65> local_row;
  std::vector<std::size_t> spill;
  std::size_t *row = local_row.data();
  if (m + 1 > local_row.size()) {
    spill.resize(m + 1);
    row = spill.data();
  }
  for (std::size_t j = 0; j <= m; ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({up + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[m];
}

std::uint8_t distance_score(std::size_t distance) {
  return static_cast<std::uint8_t>(std::min<std::size_t>(10 * distance, 255));
}

} // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
  const PackedChars xs(a);
  const PackedChars ys(b);
  return distance(xs.data(), xs.size(), ys.data(), ys.size());
}

DistanceScorer::DistanceScorer(std::string_view transcription) {
  const PackedChars packed(transcription);
  size_ = packed.size();
  if (size_ <= local_.size())
    std::copy_n(packed.data(), size_, local_.data());
  else
    spill_.assign(packed.data(), packed.data() + size_);
}

RankedCandidate DistanceScorer::score(std::string word) const {
  const PackedChars packed(word);
  const std::size_t d = distance(packed.data(), packed.size(), chars(), size_);
  return {std::move(word), K::Dictionary, distance_score(d)};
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
