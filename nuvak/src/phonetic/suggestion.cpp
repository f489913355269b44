#include "suggestion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "context/utf8_chars.h"
#include "mirvuk/word_frequency.h"
#include "nuvak/bangla.h"
#include "utility/punctuation.h"

namespace nuvak {
namespace {

using K = CandidateKind;

constexpr std::string_view YA = "\u09DF";        // য়
constexpr std::string_view ANUSVARA = "\u0982";  // ং
constexpr std::string_view NGA = "\u0999";       // ঙ
constexpr std::string_view KHANDA_TA = "\u09CE"; // ৎ
constexpr std::string_view TA = "\u09A4";        // ত

// Appends each candidate of `words` and then of `joined` whose text `ranked` does not hold yet,
// in order, as views. The texts are found by hash (the tables' own, which reads a text's length
// and its first and last eight bytes): a list with suffixes joined runs to hundreds. `slots` is
// the table, kept from key to key.
void append_unique(std::vector<RankedText> &ranked, const std::vector<RankedCandidate> &words,
                   const std::vector<RankedCandidate> &joined, std::vector<std::uint32_t> &slots) {
  constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::size_t capacity = 64;
  while (capacity < 2 * (ranked.size() + words.size() + joined.size()))
    capacity *= 2;
  slots.assign(capacity, kEmpty);
  auto place = [&](std::string_view text) -> std::uint32_t * {
    std::size_t at = table_hash(text) & (capacity - 1);
    while (slots[at] != kEmpty && ranked[slots[at]].text != text)
      at = (at + 1) & (capacity - 1);
    return &slots[at];
  };
  for (std::size_t i = 0; i < ranked.size(); ++i)
    if (std::uint32_t *slot = place(ranked[i].text); *slot == kEmpty)
      *slot = static_cast<std::uint32_t>(i);
  ranked.reserve(ranked.size() + words.size() + joined.size());
  for (const auto *list : {&words, &joined})
    for (const RankedCandidate &c : *list) {
      std::uint32_t *slot = place(c.text);
      if (*slot != kEmpty)
        continue;
      *slot = static_cast<std::uint32_t>(ranked.size());
      ranked.push_back({c.text, c.kind, c.score});
    }
}

// Whether `ch` (one character) is in `set`, every member of which is one character of
// U+0980..U+09FF: a bit per character of the block, so a join costs no string compares.
class BanglaCharSet {
public:
  template <std::size_t N>
  constexpr explicit BanglaCharSet(const std::array<std::string_view, N> &set) {
    for (std::string_view c : set)
      bits_[index(c) / 64] |= std::uint64_t{1} << (index(c) % 64);
  }
  constexpr bool contains(std::string_view ch) const {
    if (ch.size() != 3 || static_cast<unsigned char>(ch[0]) != 0xE0)
      return false;
    const auto b1 = static_cast<unsigned char>(ch[1]);
    if (b1 != 0xA6 && b1 != 0xA7)
      return false;
    const std::size_t i = index(ch);
    return (bits_[i / 64] >> (i % 64)) & 1;
  }

private:
  // E0 A6 80 .. E0 A7 BF is U+0980 .. U+09FF.
  static constexpr std::size_t index(std::string_view c) {
    return (static_cast<unsigned char>(c[1]) - 0xA6) * 64 +
           (static_cast<unsigned char>(c[2]) & 0x3F);
  }
  std::array<std::uint64_t, 2> bits_{};
};

constexpr BanglaCharSet VOWELS_AND_KARS{BANGLA_VOWELS_AND_KARS};
constexpr BanglaCharSet KARS{BANGLA_KARS};
constexpr BanglaCharSet CONSONANTS{BANGLA_CONSONANTS};

bool has_text(const std::vector<RankedText> &ranked, std::string_view text) {
  return std::ranges::any_of(ranked, [&](const RankedText &c) { return c.text == text; });
}

// Keeps `text` until the next computation.
std::string_view own(PhoneticState &state, std::string text) {
  return state.owned.emplace_back(std::move(text));
}

std::uint8_t place_score(std::size_t place) {
  return static_cast<std::uint8_t>(std::min<std::size_t>(place, 255));
}

std::string transcribe(const pelkin::VeltoTranscriber &transcriber, std::string_view text) {
  std::string out;
  if (!text.empty())
    transcriber.transcribe(text, out);
  return out;
}

// A dictionary word that no running text uses counts one and a half edits further: the plain
// reading of lowercase letters is often such a rare word (ছাই for *chai*, জাব for *jabo*), and
// the word meant, one edit away, is in use.
constexpr int RARE_EXTRA = 15;

// With word frequencies known, every word and emoji starts UNCOUNTED_EXTRA further and a
// counted word comes back by FREQUENCY_STEP a frequency class, up to one and a half edits: a
// word running text uses four times or more wins over a reading one edit nearer that it does
// not use (সব over শব for *shob*, পাঁচ over পাছ for *pach*). Emoji move with the words, so their
// places against words stay as they were. At one score, words come in the order of their
// frequency class (compute_word_candidates).
constexpr int UNCOUNTED_EXTRA = 16;
constexpr int FREQUENCY_STEP = 5;
constexpr int MAX_FREQUENCY_BONUS = 15;
// A word found only by reading a typed "a" as the inherent vowel (করিম for *karim*) is an edit
// from the transcription already (কারিম); it comes this much further again, so that it stays
// below the reading with আ where both are words in use within an edit (কাল before কল for
// *kal*), whatever their frequencies; yet one used four times or more comes before a reading
// with আ that no running text uses (শনিবার before শানিবার for *shanibar*, পরিবার for *paribar*).
constexpr int INHERENT_A_EXTRA = 16;
// What the readings of a final iya and of a spoken i before s look for (compute_word_candidates).
constexpr std::string_view IYA = "iya";
constexpr std::string_view II_YA = "\u09C0\u09DF";      // ীয়
constexpr std::string_view SA_HASANTA = "\u09B8\u09CD"; // স্
// A word found only by reading a plain stop as its aspirate (ধর্ম for *dormo*, কথা for *kota*)
// is an edit from the transcription already. Writers drop aspiration often, yet the plain
// letters spell a word as often (কাটা for *kata*, not খাতা), and the plain reading of a short
// prefix spells a loose word on nearly every key (থা for *ta*). So such a word is offered only
// for three letters typed or more, when running text uses it, at most MAX_LOOSE_WORDS of them
// and only within the five shown, LOOSE_EXTRA further than its distance, and after every word
// of the plain and inherent-vowel readings that running text uses a quarter as often as it or
// more (LOOSE_RATIO_CLASSES classes), however far they are. Past rarer ones it goes by its
// score: a word used far more often than a far reading or one no running text uses comes
// before it (ভাই before বৈ for *bai*, মেঘ before ম্যাগ for *meg*), while the word the letters
// spell keeps its place (টাকা for *taka*, not থাকা).
constexpr std::size_t LOOSE_MIN_LETTERS = 3;
constexpr std::size_t MAX_LOOSE_WORDS = 2;
constexpr std::size_t SHOWN_CANDIDATES = 5; // what the program shows of a list
constexpr int LOOSE_EXTRA = 18;
constexpr int LOOSE_RATIO_CLASSES = 2;
// A word that the typed word goes on past (আমি for *amio*) comes back less than an edit: the
// letters typed after it were meant (আমিও).
constexpr int SHORTER_WORD_BONUS = 9;

int uncounted_extra(const PhoneticState &state) {
  return state.word_frequency ? UNCOUNTED_EXTRA : 0;
}

// What a dictionary word adds to its distance score: RARE_EXTRA when no running text uses it,
// less the bonus of its frequency class. Counts of a word that the running-text list does not
// hold are not trusted (the interface texts name letters, ত, and use rare words, ছাঁদ).
WordRank rank_word(const PhoneticState &state, std::string_view word, std::string_view reading) {
  WordRank r{uncounted_extra(state), 0};
  if (state.word_frequency) {
    if (const std::optional<std::uint8_t> f = state.word_frequency(word))
      r.frequency = std::min(*f, mirvuk::MAX_FREQUENCY_CLASS);
    else
      r.rare = true;
  } else {
    r.rare = state.word_in_use && !state.word_in_use(word);
  }
  r.extra += r.rare ? RARE_EXTRA : 0;
  const bool shorter = word.size() < reading.size() && reading.starts_with(word);
  r.extra -=
      std::min(shorter ? SHORTER_WORD_BONUS : MAX_FREQUENCY_BONUS, r.frequency * FREQUENCY_STEP);
  return r;
}

std::uint8_t add_score(int score, int extra) {
  return static_cast<std::uint8_t>(std::clamp(score + extra, 0, 255));
}

// Whether running text counts `word` at all (class 1 or more).
bool counted(const PhoneticState &state, std::string_view word) {
  const std::optional<std::uint8_t> f = state.word_frequency(word);
  return f && *f > 0;
}

// Whether running text counts none of `words` but `but`.
bool counts_no_other(const PhoneticState &state, const std::vector<std::string> &words,
                     std::string_view but) {
  return std::ranges::none_of(words,
                              [&](const std::string &w) { return w != but && counted(state, w); });
}

// Whether `a` and `b` are one word spelt with one vowel of the other length (কর্মচারি,
// কর্মচারী): the same bytes but one character, ি for ী, ু for ূ, ই for ঈ or উ for ঊ.
bool vowel_length_twins(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  const auto ia = std::ranges::mismatch(a, b).in1;
  if (ia == a.end())
    return false;
  // Each pair differs in the last byte of its three: E0 A6 BF / E0 A7 80 for ি ী.
  const std::size_t at = static_cast<std::size_t>(ia - a.begin());
  const std::size_t start = at - at % 3;
  if (start + 3 > a.size() || a.substr(start + 3) != b.substr(start + 3))
    return false;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> pairs{{
      {"\u09BF", "\u09C0"}, {"\u09C1", "\u09C2"}, {"\u0987", "\u0988"}, {"\u0989", "\u098A"}}};
  const std::string_view ca = a.substr(start, 3), cb = b.substr(start, 3);
  return std::ranges::any_of(pairs, [&](const auto &p) {
    return (ca == p.first && cb == p.second) || (ca == p.second && cb == p.first);
  });
}

// A final o after a consonant transcribes as the inherent vowel (koto: কত), yet writers type it
// for a written ো as often (bolo: বলো, koro: করো). When running text counts the word with ো,
// or, for four letters typed or more, uses it and counts none of the other words the letters
// spell (তেরো over তের for *tero*, মামাতো for *mamato*: numbers and kin words that interface
// text hardly says, while যেন keeps *jeno*), the words are measured against that reading, so
// the bare one (বল) is an edit further. The counts hold no ো form that the spelling lists write
// bare (কেনো is counted as কেন). A shorter prefix (*sho*, *bo*) is on its way to many words:
// there an uncounted ো form does not lead.
// The reading lies in `state.conversion`, or in `with_o` when it takes the ো.
constexpr std::size_t O_READING_MIN_LETTERS = 4;
constexpr std::string_view O_KAR = "\u09CB";
std::string_view typed_reading(const PhoneticState &state, std::string_view middle,
                               const std::vector<std::string> &words, std::string &with_o) {
  const std::string_view t = state.conversion;
  if (!state.word_frequency || middle.size() < 2 || middle.back() != 'o' || t.size() < 3 ||
      std::string_view("aeiouAEIOU").contains(middle[middle.size() - 2]) ||
      !CONSONANTS.contains(t.substr(t.size() - 3)))
    return t;
  with_o = state.conversion + std::string(O_KAR);
  const std::optional<std::uint8_t> f = state.word_frequency(with_o);
  if (!f)
    return t;
  const bool takes_o =
      *f > 0 || (middle.size() >= O_READING_MIN_LETTERS && counts_no_other(state, words, with_o));
  return takes_o ? std::string_view(with_o) : t;
}

// Where the reading kept the inherent vowel for a typed final o, a word that ends in ো is
// measured against the reading with ো too (আঠারো for *atharo*, whose letters spell আথার): the
// ো costs it nothing, and the frequencies decide between it and the bare word; where running
// text counts none of the words, the ো typed puts it first (চাচাতো for *chachato*). None for a
// shorter prefix.
struct FinalOScorer {
  DistanceScorer scorer;
  int typed_o; // taken from the score: 1 where nothing is counted
  std::uint8_t score(const RankedCandidate &word) const {
    return static_cast<std::uint8_t>(
        std::min<int>(word.score, std::max(0, scorer.score(word.text).score - typed_o)));
  }
};
std::optional<FinalOScorer> final_o_scorer(const PhoneticState &state, std::string_view middle,
                                           const std::vector<std::string> &words,
                                           std::string_view reading, const std::string &with_o) {
  if (with_o.empty() || reading.data() == with_o.data() || middle.size() < O_READING_MIN_LETTERS)
    return std::nullopt;
  return FinalOScorer{DistanceScorer(with_o), counts_no_other(state, words, {}) ? 1 : 0};
}

// Appends the best MAX_LOOSE_WORDS of the loose words that running text uses, flagged in
// `flags`. The words of `list` from `first` lie by frequency class, the highest first: class c
// ends at class_ends[c], and those no running text uses are flagged RARE among class 0.
void add_loose_words(PhoneticState &state, const DistanceScorer &scorer, std::string_view reading,
                     std::string_view middle, std::vector<std::string> &loose, std::size_t first,
                     std::span<const std::uint32_t> class_ends, std::vector<RankedCandidate> &list,
                     std::vector<std::uint8_t> &flags) {
  if (loose.empty() || !state.word_frequency || middle.size() < LOOSE_MIN_LETTERS)
    return;
  const std::size_t begin = list.size();
  // Past the five shown, a loose word is not looked at.
  const auto before = [&](int score) {
    return static_cast<std::size_t>(
        std::count_if(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(begin),
                      [&](const RankedCandidate &w) { return w.score <= score; }));
  };
  // None scores less than a counted word at the transcription itself.
  if (before(UNCOUNTED_EXTRA - MAX_FREQUENCY_BONUS + LOOSE_EXTRA) >= SHOWN_CANDIDATES)
    return;
  for (std::string &word : loose) {
    const std::optional<std::uint8_t> f = state.word_frequency(word);
    if (!f)
      continue;
    // It comes after the words of class `held` and up; a word no running text uses stands a
    // class below the uncounted ones.
    const int held = std::min<int>(*f, mirvuk::MAX_FREQUENCY_CLASS) - LOOSE_RATIO_CLASSES + 1;
    const std::size_t end = held > 0 ? class_ends[static_cast<std::size_t>(held)] : begin;
    int floor = 0;
    for (std::size_t j = first; j < end; ++j)
      if (held < 0 || j < class_ends[1] || !(flags[j] & WordCache::RARE))
        floor = std::max<int>(floor, list[j].score + 1);
    if (before(floor - 1) >= SHOWN_CANDIDATES)
      continue;
    const WordRank r = rank_word(state, word, reading);
    RankedCandidate c = scorer.score(std::move(word));
    c.score = add_score(std::max(c.score + r.extra + LOOSE_EXTRA, floor), 0);
    if (before(c.score) < SHOWN_CANDIDATES)
      list.push_back(std::move(c));
  }
  // The nearest first; at one score, in byte order. They are few: sorted in place, stably.
  for (std::size_t i = begin + 1; i < list.size(); ++i)
    for (std::size_t j = i; j > begin && list[j].score < list[j - 1].score; --j)
      std::swap(list[j], list[j - 1]);
  if (list.size() - begin > MAX_LOOSE_WORDS)
    list.resize(begin + MAX_LOOSE_WORDS);
  flags.resize(list.size(), WordCache::LOOSE);
}

// Writers who say ড় as a d type it so after a vowel (gadi for গাড়ি, bedate for বেড়াতে, dedh
// for দেড়). Where the letters spell no word running text counts, the words that running text
// counts with ড় for such a d (or dh) come too, as loosely as a typed "a" read as the inherent
// vowel: a word the letters spell keeps its place (দাদি for *dadi*, not দাড়ি).
constexpr std::string_view RRA = "\u09DC"; // ড়
void add_d_for_rra(PhoneticState &state, std::string_view middle, FoundWords &found) {
  // An r typed reads as ড় too: a word found so would not say which letter made its ড়.
  if (!state.search || !state.word_frequency || middle.size() < 4 || middle.contains('r'))
    return;
  const auto read_as_rra = [&](std::size_t i) {
    return middle[i] == 'd' && std::string_view("aeiou").contains(middle[i - 1]) &&
           (i + 1 == middle.size() || middle[i + 1] != 'd');
  };
  bool looked = false;
  for (std::size_t i = 1; i < middle.size(); ++i) {
    if (!read_as_rra(i))
      continue;
    // Most keys have no such d: the words found are looked up only for one that has.
    if (!std::exchange(looked, true) &&
        std::ranges::any_of(found.words, [&](const std::string &w) { return counted(state, w); }))
      return;
    std::string reading(middle.substr(0, i));
    reading += 'r';
    reading += middle.substr(i + 1 < middle.size() && middle[i + 1] == 'h' ? i + 2 : i + 1);
    for (std::string &word : state.search(reading).words)
      if (word.find(RRA) != std::string::npos && counted(state, word))
        found.inherent_a.push_back(std::move(word));
  }
}

// জ্ঞ is said and typed as gy (gyan for জ্ঞান, bigyan for বিজ্ঞান, bigyapon for বিজ্ঞাপন), which
// the scheme reads as গ্য: the words with জ্ঞ for it come too, as loosely as above.
constexpr std::string_view GY = "gy";
constexpr std::string_view JNYA = "\u099C\u09CD\u099E"; // জ্ঞ
void add_gy_for_jnya(PhoneticState &state, std::string_view middle, FoundWords &found) {
  const std::size_t at = middle.find(GY);
  if (!state.search || at == std::string_view::npos)
    return;
  std::string reading(middle);
  for (std::size_t i = at; i != std::string::npos; i = reading.find(GY, i + GY.size()))
    reading[i + 1] = 'g';
  for (std::string &word : state.search(reading).words)
    if (word.find(JNYA) != std::string::npos)
      found.inherent_a.push_back(std::move(word));
}

// The autocorrection (the user's wins) followed by the dictionary words in byte order, each
// scored by its distance to the transcription, or to its reading with a final ো (typed_reading),
// and RARE_EXTRA when no running text uses it.
WordCache::Words compute_word_candidates(PhoneticState &state, const EngineTables &tables,
                                         std::string_view middle) {
  std::vector<RankedCandidate> list;
  std::vector<std::uint8_t> flags;
  // Most users have no corrections of their own: an empty map is not hashed into.
  std::optional<std::string_view> correction;
  if (auto it = state.user_autocorrect.empty() ? state.user_autocorrect.end()
                                               : state.user_autocorrect.find(middle);
      it != state.user_autocorrect.end())
    correction = it->second;
  else
    correction = tables.autocorrect_map.find(middle);

  FoundWords found;
  if (state.search)
    found = state.search(middle);
  // Adjectives in -ীয় are typed with a final a, as English spells them (dwitiya, jatiya,
  // bharatiya): a final "iya" reads as ীয় too, its a the inherent vowel, which the search never
  // reads at a word's end (padma: পদ্মা).
  // An s and a consonant begin a word only with a vowel before them in speech, which chat
  // writes (isteshon, iskul): the word read without that i comes too.
  if (state.search && middle.size() > 3 && middle.starts_with("is") &&
      std::string_view("kmnptw").contains(middle[2]))
    for (std::string &word : state.search(middle.substr(1)).words)
      if (word.starts_with(SA_HASANTA))
        found.inherent_a.push_back(std::move(word));
  add_d_for_rra(state, middle, found);
  add_gy_for_jnya(state, middle, found);
  if (state.search && middle.size() > IYA.size() && middle.ends_with(IYA)) {
    FoundWords bare = state.search(middle.substr(0, middle.size() - 1));
    for (auto *words : {&bare.words, &bare.inherent_a})
      for (std::string &word : *words)
        if (word.ends_with(II_YA))
          found.inherent_a.push_back(std::move(word));
  }
  // The built-in search gives them sorted already. The words of the inherent-vowel reading of
  // "a" follow the others, so that at one score and class a plain reading comes first.
  std::vector<std::string> &words = found.words;
  if (!std::ranges::is_sorted(words))
    std::ranges::sort(words);
  const std::size_t plain = words.size();
  // That reading is a loose one: of its words only those running text uses are offered (রহিম,
  // পদ্মা), not rare forms that would come before the transcription (ঘুমব for *ghumabo*).
  std::erase_if(found.inherent_a, [&](const std::string &word) {
    return state.word_frequency ? !state.word_frequency(word)
                                : state.word_in_use && !state.word_in_use(word);
  });
  if (!std::ranges::is_sorted(found.inherent_a))
    std::ranges::sort(found.inherent_a);
  words.insert(words.end(), std::make_move_iterator(found.inherent_a.begin()),
               std::make_move_iterator(found.inherent_a.end()));
  const std::size_t first = correction ? 1 : 0;
  list.resize(first + words.size());
  flags.resize(first + words.size());
  if (correction)
    list.front() = {transcribe(state.transcriber, *correction), K::Autocorrected, 0};
  std::string with_o;
  const std::string_view reading = typed_reading(state, middle, words, with_o);
  // Equal scores keep the order of adding: the more frequent word first, then byte order. The
  // classes are few, so each word's place is counted before it is scored into it.
  std::vector<WordRank> &ranks = state.ranks;
  ranks.clear();
  std::array<std::uint32_t, mirvuk::MAX_FREQUENCY_CLASS + 1> at{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    ranks.push_back(rank_word(state, words[i], reading));
    if (i >= plain)
      ranks.back().extra += INHERENT_A_EXTRA;
    ++at[ranks.back().frequency];
  }
  auto next = static_cast<std::uint32_t>(first);
  for (std::size_t c = at.size(); c-- > 0;)
    next += std::exchange(at[c], next);
  const DistanceScorer scorer(reading);
  const std::optional<FinalOScorer> o_scorer =
      final_o_scorer(state, middle, words, reading, with_o);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::uint32_t to = at[ranks[i].frequency]++;
    list[to] = scorer.score(std::move(words[i]));
    if (o_scorer && list[to].text.ends_with(O_KAR))
      list[to].score = o_scorer->score(list[to]);
    list[to].score = add_score(list[to].score, ranks[i].extra);
    flags[to] = static_cast<std::uint8_t>((ranks[i].rare ? WordCache::RARE : 0) |
                                          (i >= plain ? WordCache::INHERENT_A : 0));
  }
  // Running text prints a word with one length of its i or u; the other spelling, which it
  // never counts, is no other word: the counted one is measured as near as it (কর্মচারী for
  // *kromchari*, where the letters spell কর্মচারি). Where neither is counted, nothing changes.
  // The words lie by frequency class, the highest first: class c ends at at[c].
  if (state.word_frequency) {
    std::size_t begin = first;
    for (std::size_t c = at.size(); c-- > 1; begin = at[c])
      for (std::size_t i = begin; i < at[c]; ++i) {
        const std::string_view word = list[i].text;
        const bool shorter = word.size() < reading.size() && reading.starts_with(word);
        const int bonus = std::min(shorter ? SHORTER_WORD_BONUS : MAX_FREQUENCY_BONUS,
                                   static_cast<int>(c) * FREQUENCY_STEP);
        for (std::size_t j = at[1]; j < at[0]; ++j)
          if (!(flags[j] & WordCache::RARE) && list[j].score < list[i].score &&
              vowel_length_twins(word, list[j].text))
            list[i].score = static_cast<std::uint8_t>(std::max(0, list[j].score - bonus));
      }
  }
  add_loose_words(state, scorer, reading, middle, found.loose, first, at, list, flags);
  return {std::move(list), std::move(flags)};
}

// Chat stretches a word for emphasis (*ufff*, *josss*, *valooo*, *plzzz*): a letter three
// times running spells nothing in the scheme. The words of the word with each such run read as
// one letter come too, an edit further than there, so that a word the letters spell in full
// stays first; a correction of it (*plz*) is such a word, not a correction.
constexpr int EMPHASIS_EXTRA = 10;
constexpr std::size_t EMPHASIS_RUN = 3;

// `middle` with every run of EMPHASIS_RUN or more of one letter read as that letter once; empty
// when it has none.
std::string without_emphasis(std::string_view middle) {
  std::string out;
  bool stretched = false;
  for (std::size_t i = 0; i < middle.size();) {
    std::size_t end = i;
    while (end < middle.size() && middle[end] == middle[i])
      ++end;
    const bool letter = (middle[i] | 0x20) >= 'a' && (middle[i] | 0x20) <= 'z';
    const bool run = letter && end - i >= EMPHASIS_RUN;
    out.append(run ? 1 : end - i, middle[i]);
    stretched |= run;
    i = end;
  }
  return stretched ? out : std::string();
}

// Adds to `found` the words of `plain`, `middle` read without its emphasis, as above.
void add_emphasis_words(PhoneticState &state, const EngineTables &tables, std::string_view plain,
                        WordCache::Words &found) {
  std::string conversion = std::exchange(state.conversion, transcribe(state.transcriber, plain));
  WordCache::Words more = compute_word_candidates(state, tables, plain);
  state.conversion = std::move(conversion);
  found.flags.resize(found.candidates.size(), 0);
  more.flags.resize(more.candidates.size(), 0);
  for (std::size_t i = 0; i < more.candidates.size(); ++i) {
    RankedCandidate &c = more.candidates[i];
    if (c.kind == K::Autocorrected)
      c = {std::move(c.text), K::Dictionary, 0};
    c.score = add_score(c.score, EMPHASIS_EXTRA);
    found.candidates.push_back(std::move(c));
    found.flags.push_back(more.flags[i]);
  }
}

// A joined form is scored as a word is, by its distance to the transcription of the whole typed
// word, and two edits further: the dictionary lists inflected forms itself, so a form it leaves
// out is less likely than a listed word near the transcription (typing *tomake* offers তোমাকে
// before তম + াকে, the plain reading the dictionary leaves out as a misspelling). A form joined
// to a rare word is rare too. A correction joined to a suffix is such a guess as well, not a
// correction: *mishti* is মিষ্টি more often than the English *mist* + ই.
constexpr int JOINED_EXTRA = 20;

// `head_rare` is whether no running text uses the head, when its cache entry says;
// `head_inherent_a` whether the head reads a typed "a" as the inherent vowel.
RankedCandidate joined_candidate(const PhoneticState &state, const DistanceScorer &scorer,
                                 const RankedCandidate &head, std::optional<bool> head_rare,
                                 bool head_inherent_a, std::string joined) {
  RankedCandidate c = scorer.score(std::move(joined));
  // A joined form takes none of its head's frequency: a frequent head says little of the form.
  int extra = JOINED_EXTRA + uncounted_extra(state);
  if (head.kind == K::Dictionary) {
    const bool rare = head_rare              ? *head_rare
                      : state.word_frequency ? !state.word_frequency(head.text)
                                             : state.word_in_use && !state.word_in_use(head.text);
    extra += rare ? RARE_EXTRA : 0;
  }
  extra += head_inherent_a ? INHERENT_A_EXTRA : 0;
  c.score = add_score(c.score, extra);
  return c;
}

// Every split into a cached head and a known suffix, shorter heads first: each of the head's
// candidates joined to the suffix, scored as above.
void add_suffix_candidates(PhoneticState &state, const EngineTables &tables,
                           std::string_view middle, std::vector<RankedCandidate> &list) {
  if (middle.size() < 3 || tables.suffix_map.empty())
    return;
  std::optional<DistanceScorer> scorer;
  for (std::size_t s = 1; s < middle.size(); ++s) {
    const auto suffix = tables.suffix_map.find(middle.substr(s));
    if (!suffix)
      continue;
    const WordCache::Words *head = state.word_cache.find_words(middle.substr(0, s));
    if (head == nullptr)
      continue;
    if (!scorer)
      scorer.emplace(state.conversion);
    const std::vector<RankedCandidate> &heads = head->candidates;
    const bool known = !head->flags.empty();
    for (std::size_t i = 0; i < heads.size(); ++i) {
      const std::uint8_t flags = known ? head->flags[i] : 0;
      if ((flags & WordCache::LOOSE) == 0)
        list.push_back(joined_candidate(
            state, *scorer, heads[i],
            known ? std::optional<bool>((flags & WordCache::RARE) != 0) : std::nullopt,
            (flags & WordCache::INHERENT_A) != 0, join_suffix(heads[i].text, *suffix)));
    }
  }
}

void add_emoji(PhoneticState &state, const EngineTables &tables, std::string_view middle) {
  if (const auto named = tables.emoji_by_english_name.find(middle)) {
    for (std::size_t i = 0; i < named->size(); ++i)
      state.ranked.push_back({own(state, std::string((*named)[i])), K::Emoji,
                              place_score(i + 1 + uncounted_extra(state))});
  }
  if (tables.emoji_by_bangla_word.empty())
    return;
  // Collected first, then added: the lookups run over the candidates present before any of
  // these emoji joins them. An emoji found through a dictionary word ranks just after that word:
  // a word typed loosely (*gaan* for গান, one edit from the plain reading) keeps its place ahead
  // of its own emoji.
  auto &found = state.emoji_found;
  found.clear();
  for (const RankedText &c : state.ranked) {
    const auto emoji = tables.emoji_by_bangla_word.find(c.text);
    if (!emoji)
      continue;
    const std::size_t base =
        c.kind == K::Dictionary ? c.score : static_cast<std::size_t>(uncounted_extra(state));
    for (std::size_t i = 0; i < emoji->size(); ++i)
      found.emplace_back((*emoji)[i], base + i + 1);
  }
  for (auto [emoji, place] : found)
    if (!has_text(state.ranked, emoji))
      state.ranked.push_back({own(state, std::string(emoji)), K::Emoji, place_score(place)});
}

// The middle's remembered choice, or one derived from a remembered head and a known suffix
// (shortest suffix first), which is then remembered for the middle too. Empty when neither.
std::string remembered_choice(PhoneticState &state, const EngineTables &tables,
                              std::string_view middle) {
  // Nothing remembered: no head to derive from either.
  if (state.remembered_choices.empty())
    return {};
  if (auto it = state.remembered_choices.find(middle); it != state.remembered_choices.end())
    return it->second;
  if (middle.size() < 2 || tables.suffix_map.empty())
    return {};
  for (std::size_t t = 1; t < middle.size(); ++t) {
    const std::size_t cut = middle.size() - t;
    const auto suffix = tables.suffix_map.find(middle.substr(cut));
    if (!suffix)
      continue;
    auto head = state.remembered_choices.find(middle.substr(0, cut));
    if (head == state.remembered_choices.end())
      continue;
    std::string choice = join_suffix(head->second, *suffix);
    state.remembered_choices.insert_or_assign(std::string(middle), choice);
    state.unsaved_choices.emplace_back(middle);
    return choice;
  }
  return {};
}

} // namespace

std::string join_suffix(std::string_view base, std::string_view suffix) {
  const std::string_view last = chars::last(base);
  std::string out;
  out.reserve(base.size() + suffix.size() + YA.size());
  if (VOWELS_AND_KARS.contains(last) && KARS.contains(chars::first(suffix))) {
    out.append(base).append(YA);
  } else if (last == ANUSVARA) {
    out.append(base.substr(0, base.size() - last.size())).append(NGA);
  } else if (last == KHANDA_TA) {
    out.append(base.substr(0, base.size() - last.size())).append(TA);
  } else {
    out.append(base);
  }
  out.append(suffix);
  return out;
}

const std::vector<RankedCandidate> *WordCache::find(std::string_view word) {
  const Words *words = find_words(word);
  return words == nullptr ? nullptr : &words->candidates;
}

const WordCache::Words *WordCache::find_words(std::string_view word) {
  auto it = index_.find(word);
  if (it == index_.end())
    return nullptr;
  unlink(it->second);
  link_as_newest(it->second);
  return &it->second.words;
}

const std::vector<RankedCandidate> &
WordCache::insert(std::string_view word, std::vector<RankedCandidate> candidates,
                  std::vector<std::uint8_t> flags) {
  if (flags.size() != candidates.size())
    flags.clear();
  auto [it, fresh] = index_.try_emplace(std::string(word));
  Entry &entry = it->second;
  if (!fresh)
    unlink(entry);
  entry.words = {std::move(candidates), std::move(flags)};
  entry.word = &it->first;
  link_as_newest(entry);
  while (index_.size() > capacity_ && index_.size() > 1) {
    Entry &oldest = *oldest_;
    unlink(oldest);
    index_.erase(index_.find(*oldest.word));
  }
  return entry.words.candidates;
}

void WordCache::unlink(Entry &entry) {
  (entry.newer ? entry.newer->older : newest_) = entry.older;
  (entry.older ? entry.older->newer : oldest_) = entry.newer;
  entry.newer = entry.older = nullptr;
}

void WordCache::link_as_newest(Entry &entry) {
  entry.older = newest_;
  entry.newer = nullptr;
  (newest_ ? newest_->newer : oldest_) = &entry;
  newest_ = &entry;
}

CandidateList compute_phonetic_candidates(PhoneticState &state, const EngineTables &tables,
                                          const EngineConfig &config) {
  const SplitWord split = split_punctuation(state.input, false);
  const std::string_view middle = split.middle;
  std::string leading = transcribe(state.transcriber, split.leading);
  std::string trailing = transcribe(state.transcriber, split.trailing);

  if (!config.phonetic_suggestions) {
    state.conversion = transcribe(state.transcriber, middle);
    std::string text = leading + state.conversion + trailing;
    // An empty answer means nothing is pending: input that writes nothing shows itself.
    return CandidateList::one(text.empty() ? state.input : std::move(text), config.ansi_output);
  }

  if (config.smart_quotes)
    curl_quotes(leading, middle, trailing);
  std::vector<RankedText> &ranked = state.ranked;
  ranked.clear();
  state.joined.clear();
  state.owned.clear();
  state.conversion.clear();

  if (!middle.empty()) {
    state.transcriber.transcribe(middle, state.conversion);
    const std::vector<RankedCandidate> *words = state.word_cache.find(middle);
    if (words == nullptr) {
      WordCache::Words found = compute_word_candidates(state, tables, middle);
      if (const std::string plain = without_emphasis(middle); !plain.empty())
        add_emphasis_words(state, tables, plain, found);
      words = &state.word_cache.insert(middle, std::move(found.candidates), std::move(found.flags));
    }
    // Finding heads below moves cache entries but frees none: `words` stays valid.
    add_suffix_candidates(state, tables, middle, state.joined);
    append_unique(ranked, *words, state.joined, state.slots);
    if (!has_text(ranked, state.conversion))
      ranked.push_back({own(state, state.conversion), K::Fallback, 2});
    // A number typed alone means its digits: they come first, before the number word (নয় for
    // *9*) and before the digit's emoji, which follows them.
    if (std::ranges::all_of(middle, [](char c) { return c >= '0' && c <= '9'; }))
      for (RankedText &c : ranked)
        if (c.text == state.conversion)
          c = {c.text, K::Dictionary, 0};
  }

  bool emoticon = false;
  if (!config.ansi_output) {
    if (const auto emoji = tables.emoji_by_emoticon.find(state.input)) {
      // The emoticon stands for the whole input: its emoji and the input as typed, unframed.
      ranked.push_back(
          {own(state, std::string(*emoji)), K::Emoji, place_score(1 + uncounted_extra(state))});
      ranked.push_back({own(state, state.input), K::Fallback, 1});
      emoticon = true;
    } else {
      add_emoji(state, tables, middle);
    }
  }

  if (!emoticon && (!leading.empty() || !trailing.empty()))
    for (RankedText &c : ranked)
      c.text = own(state, leading + std::string(c.text) + trailing);

  // Without a frame it is the transcription itself, found without a copy.
  if (leading.empty() && trailing.empty()) {
    if (!has_text(ranked, state.conversion))
      ranked.push_back({own(state, state.conversion), K::Fallback, 2});
  } else if (std::string full = leading + state.conversion + trailing; !has_text(ranked, full)) {
    ranked.push_back({own(state, std::move(full)), K::Fallback, 2});
  }

  // An input that is all punctuation transcribing to itself would only repeat itself.
  if (config.include_typed_text && !config.ansi_output && !emoticon && state.input != leading)
    ranked.push_back({own(state, state.input), K::Fallback, 3});

  // An empty candidate would replace the pending input with nothing: input that writes
  // nothing is offered as typed instead.
  std::erase_if(ranked, [](const RankedText &c) { return c.text.empty(); });
  if (ranked.empty())
    ranked.push_back({own(state, state.input), K::Fallback, 2});

  sort_by_rank(ranked);

  // With no choice the bare frame is looked up: an emoticon of punctuation alone thus
  // preselects itself as typed rather than its emoji.
  const std::string framed = leading + remembered_choice(state, tables, middle) + trailing;
  auto it = std::ranges::find(ranked, std::string_view(framed), &RankedText::text);
  state.preselected_index = it == ranked.end() ? 0 : static_cast<std::size_t>(it - ranked.begin());
  CandidateList::Many many{state.input, {}, state.preselected_index, config.ansi_output};
  many.candidates.reserve(ranked.size());
  for (const RankedText &c : ranked)
    many.candidates.emplace_back(c.text);
  return {std::move(many)};
}

} // namespace nuvak
