#include "nuvak/candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace nuvak {
namespace {

using K = CandidateKind;

TEST(NewCandidateList, KeepsEveryTextInOrder) {
  const RankedCandidate ranked[] = {
      {"আমি", K::Autocorrected, 0}, {"আমরা", K::Dictionary, 30}, {"ami", K::Fallback, 3}};
  const CandidateList list = new_candidate_list("ami", ranked, 2, true);
  ASSERT_NE(list.many(), nullptr);
  EXPECT_EQ(*list.many(), (CandidateList::Many{"ami", {"আমি", "আমরা", "ami"}, 2, true}));
}

TEST(ScoreByDistance, CountsScalarsAndCaps) {
  EXPECT_EQ(score_candidates_by_distance("আমি", "আমি").score, 0);
  EXPECT_EQ(score_candidates_by_distance("আমি", "আমার").score, 20); // one change, one insert
  EXPECT_EQ(score_candidates_by_distance("কবিতা", "").score, 50);
  EXPECT_EQ(score_candidates_by_distance(std::string(30, 'a'), "").score, 255);
  EXPECT_EQ(score_candidates_by_distance("x", "y").kind, K::Dictionary);
}

// Characters are compared whole whatever their length, and a byte that starts no well-formed
// sequence is a character of its own.
TEST(EditDistance, CountsEveryKindOfCharacterOnce) {
  const struct {
    std::string_view a, b;
    std::size_t distance;
  } cases[] = {
      {"ক\u200cখ", "কখ", 1},               // a joiner is a character
      {"কa", "কb", 1},                     // ASCII beside Bangla
      {"\u00e9\u0995", "e\u0995", 1},      // two bytes
      {"\U0001F600\u0995", "\u0995", 1},   // four bytes
      {"\u0995\u09be", "\u0995\u09bf", 1}, // U+09BE and U+09BF share two bytes
      {"\xE0\xA6", "\u0995", 2},           // cut short: two bytes of their own
      {"\xE0\xA6\x41", "A", 2},            // no continuation: the same
      {"\u2028\u200d", "\u200d", 1},       // E2 80 xx beyond the joiners
  };
  for (const auto &c : cases) {
    EXPECT_EQ(edit_distance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(DistanceScorer(c.b).score(std::string(c.a)).score, 10 * c.distance) << c.a;
  }
}

// A transcription of up to 64 characters is held as bits, one a place; longer ones are not. Words
// a few edits from transcriptions of lengths about both limits score as the distance counts.
TEST(DistanceScorer, ScoresAsTheDistanceAtEveryLength) {
  const std::vector<std::string> letters = {"\u0995", "\u09be", "\u09bf", "\u09cd", "a", "\u200c"};
  std::mt19937 random(7);
  const auto letter = [&] { return letters[random() % letters.size()]; };
  for (std::size_t length : {1, 2, 5, 31, 63, 64, 65, 90}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<std::string> chars;
      for (std::size_t i = 0; i < length; ++i)
        chars.push_back(letter());
      std::string transcription;
      for (const std::string &c : chars)
        transcription += c;
      // Up to four changes, inserts and deletions anywhere, so the distance stays below the cap.
      for (int edits = static_cast<int>(random() % 5); edits > 0; --edits) {
        const std::size_t at = random() % (chars.size() + 1);
        switch (random() % 3) {
        case 0:
          chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), letter());
          break;
        case 1:
          if (at < chars.size())
            chars[at] = letter();
          break;
        default:
          if (at < chars.size())
            chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(at));
        }
      }
      std::string word;
      for (const std::string &c : chars)
        word += c;
      const std::size_t d = edit_distance(word, transcription);
      ASSERT_LE(d, 4u);
      EXPECT_EQ(DistanceScorer(transcription).score(word).score, 10 * d)
          << length << ": " << word << " / " << transcription;
    }
  }
}

std::vector<std::string> sorted_texts(std::vector<RankedCandidate> v) {
  sort_ranked_candidates(v);
  std::vector<std::string> out;
  for (auto &c : v)
    out.push_back(c.text);
  return out;
}

TEST(SortRankedCandidates, FollowsTheOrderOfCandidates) {
  // Corrections first; words and emoji by score; an exact word before emoji;
  // emoji keep their order against each other; fallbacks last by score.
  const std::vector<RankedCandidate> input = {
      {"fb3", K::Fallback, 3}, {"d10", K::Dictionary, 10},  {"e1", K::Emoji, 1},
      {"fb2", K::Fallback, 2}, {"d0", K::Dictionary, 0},    {"ac", K::Autocorrected, 0},
      {"e2", K::Emoji, 2},     {"d10b", K::Dictionary, 10},
  };
  EXPECT_EQ(sorted_texts(input),
            (std::vector<std::string>{"ac", "d0", "e1", "e2", "d10", "d10b", "fb2", "fb3"}));
}

TEST(SortRankedCandidates, LongListsAreStableToo) {
  std::vector<RankedCandidate> input;
  for (int i = 0; i < 30; ++i)
    input.push_back({"d" + std::to_string(i), K::Dictionary, static_cast<std::uint8_t>(i % 3)});
  input.push_back({"ac", K::Autocorrected, 0});
  const auto out = sorted_texts(input);
  ASSERT_EQ(out.size(), 31u);
  EXPECT_EQ(out[0], "ac");
  EXPECT_EQ(out[1], "d0");
  EXPECT_EQ(out[2], "d3"); // equal scores keep their order
  EXPECT_EQ(out[11], "d1");
  EXPECT_EQ(out[30], "d29");
}

// Long lists without emoji are ordered as a stable sort by kind and score: with scores at both
// ends of their range, with and without fallbacks, and with fallbacks alone.
TEST(SortRankedCandidates, LongListsMatchAStableSortByKindAndScore) {
  std::mt19937 random(5);
  const auto key = [](const RankedCandidate &c) {
    return c.kind == K::Autocorrected ? 0 : c.kind == K::Dictionary ? 1 + c.score : 257 + c.score;
  };
  const struct {
    std::vector<K> kinds;
    std::vector<std::uint8_t> scores;
  } lists[] = {
      {{K::Dictionary, K::Fallback, K::Autocorrected}, {0, 1, 2, 3, 254, 255}},
      {{K::Dictionary}, {0, 7, 255}},
      {{K::Dictionary, K::Autocorrected}, {10, 20, 30}},
      {{K::Fallback}, {1, 2, 3, 255}},
      {{K::Dictionary, K::Fallback}, {250, 255}},
  };
  for (const auto &l : lists)
    for (int n : {21, 40, 130}) {
      std::vector<RankedCandidate> input;
      for (int i = 0; i < n; ++i)
        input.push_back({std::to_string(i), l.kinds[random() % l.kinds.size()],
                         l.scores[random() % l.scores.size()]});
      std::vector<RankedCandidate> expected = input;
      std::ranges::stable_sort(expected, {}, key);
      std::vector<std::string> texts;
      for (const auto &c : expected)
        texts.push_back(c.text);
      ASSERT_EQ(sorted_texts(input), texts) << n;
    }
}

} // namespace
} // namespace nuvak
