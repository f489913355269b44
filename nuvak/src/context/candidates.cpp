#include "nuvak/candidates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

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

// A character packed as its bytes (at most four, none zero after the first), so that two
// compare equal exactly when their bytes do; `pos` moves past it.
[[gnu::always_inline]] inline std::uint32_t next_packed(std::string_view s, std::size_t &pos) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(s.data());
  std::uint32_t packed = bytes[pos];
  if (packed < 0x80) {
    ++pos;
    return packed;
  }
  // A well-formed sequence of the Bangla block (E0 A6..A7 xx) or of the joiners and marks of
  // E2 80 xx, which are every character of the candidates but a few: checked without the
  // general decoder, which would give the same length.
  if (s.size() - pos >= 3) {
    const unsigned char *b = bytes + pos;
    if (((b[0] == 0xE0 && (b[1] == 0xA6 || b[1] == 0xA7)) || (b[0] == 0xE2 && b[1] == 0x80)) &&
        (b[2] & 0xC0) == 0x80) {
      pos += 3;
      return packed | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16);
    }
  }
  const std::size_t len = tovk::utf8::sequence_length(s, pos);
  for (std::size_t i = 1; i < len; ++i)
    packed |= static_cast<std::uint32_t>(bytes[pos + i]) << (8 * i);
  pos += len;
  return packed;
}

// The characters of a text packed. Words fit on the stack; longer texts spill.
class PackedChars {
public:
  explicit PackedChars(std::string_view s) {
    std::uint32_t *out = local_.data();
    for (std::size_t pos = 0; pos < s.size();) {
      const std::uint32_t packed = next_packed(s, pos);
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

namespace {

// The place of a character of the Bangla block (E0 A6..A7 xx, well formed) among the block's
// 128, or none: such characters are looked up by place rather than searched for.
[[gnu::always_inline]] inline std::optional<std::size_t> bangla_place(std::string_view s,
                                                                      std::size_t pos) {
  if (s.size() - pos < 3)
    return std::nullopt;
  const auto *b = reinterpret_cast<const unsigned char *>(s.data()) + pos;
  if (b[0] != 0xE0 || (b[1] & 0xFE) != 0xA6 || (b[2] & 0xC0) != 0x80)
    return std::nullopt;
  return static_cast<std::size_t>(((b[1] & 1) << 6) | (b[2] & 0x3F));
}

} // namespace

DistanceScorer::DistanceScorer(std::string_view transcription) {
  for (std::size_t pos = 0; pos < transcription.size(); ++size_) {
    if (size_ == kHeld) {
      const PackedChars packed(transcription);
      size_ = packed.size();
      long_chars_.assign(packed.data(), packed.data() + size_);
      return;
    }
    const std::uint64_t bit = std::uint64_t{1} << size_;
    if (const auto place = bangla_place(transcription, pos)) {
      std::uint64_t &present = bangla_present_[*place / 64];
      const std::uint64_t flag = std::uint64_t{1} << (*place % 64);
      if ((present & flag) == 0) {
        present |= flag;
        bangla_places_[*place] = 0;
      }
      bangla_places_[*place] |= bit;
      pos += 3;
      continue;
    }
    const std::uint32_t c = next_packed(transcription, pos);
    const auto at = static_cast<std::size_t>(
        std::find(others_.begin(), others_.begin() + other_count_, c) - others_.begin());
    if (at == other_count_) {
      others_[other_count_] = c;
      other_places_[other_count_++] = 0;
    }
    other_places_[at] |= bit;
  }
}

RankedCandidate DistanceScorer::score(std::string word) const {
  if (size_ > kHeld || size_ == 0) {
    const PackedChars packed(word);
    const std::size_t d = distance(packed.data(), packed.size(), long_chars_.data(), size_);
    return {std::move(word), K::Dictionary, distance_score(d)};
  }
  // The transcription's column of the distance table as bits, a word's character at a time
  // (Myers' bit-vector algorithm, with the first row counting up for the whole distance): the
  // table costs a few operations a character rather than one a cell.
  const std::uint64_t last = std::uint64_t{1} << (size_ - 1);
  std::uint64_t plus = ~std::uint64_t{0}, minus = 0;
  std::size_t d = size_;
  const std::string_view text = word;
  for (std::size_t pos = 0; pos < text.size();) {
    std::uint64_t eq = 0; // the places of the character in the transcription
    if (const auto place = bangla_place(text, pos)) {
      if ((bangla_present_[*place / 64] >> (*place % 64)) & 1)
        eq = bangla_places_[*place];
      pos += 3;
    } else {
      const std::uint32_t c = next_packed(text, pos);
      for (std::size_t k = 0; k < other_count_; ++k)
        if (others_[k] == c) {
          eq = other_places_[k];
          break;
        }
    }
    const std::uint64_t xv = eq | minus;
    const std::uint64_t xh = (((eq & plus) + plus) ^ plus) | eq;
    std::uint64_t hplus = minus | ~(xh | plus);
    std::uint64_t hminus = plus & xh;
    if (hplus & last)
      ++d;
    else if (hminus & last)
      --d;
    hplus = (hplus << 1) | 1;
    hminus <<= 1;
    plus = hminus | ~(xv | hplus);
    minus = hplus & xv;
  }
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
