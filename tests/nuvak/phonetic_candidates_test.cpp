// Ranked candidates of the phonetic method over a small dictionary and small tables.
#include "phonetic/suggestion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/phonetic_fixture.h"

namespace nuvak {
namespace {

using Texts = std::vector<std::string>;

class Candidates : public ::testing::Test {
protected:
  Candidates() { config.phonetic_suggestions = true; }

  // Computes every prefix of `typed` in turn, as key presses do, and returns the last list.
  CandidateList type(std::string_view typed) { return type(typed, state); }
  CandidateList type(std::string_view typed, PhoneticState &on) {
    CandidateList last = CandidateList::empty();
    for (std::size_t n = 1; n <= typed.size(); ++n) {
      on.input = typed.substr(0, n);
      last = compute_phonetic_candidates(on, tables, config);
    }
    return last;
  }
  // The ranked list `typed` ends with on `on`; none: empty.
  Texts listed(std::string_view typed, PhoneticState &on) {
    const CandidateList list = type(typed, on);
    return list.many() ? list.many()->candidates : Texts{};
  }
  Texts texts(std::string_view typed) {
    const CandidateList list = type(typed);
    if (const auto *many = list.many())
      return many->candidates;
    ADD_FAILURE() << typed << " gave no ranked list";
    return {};
  }
  std::size_t selected(std::string_view typed) {
    const CandidateList list = type(typed);
    return list.many() ? list.many()->selected_index : SIZE_MAX;
  }

  fixture::Dictionary dict;
  EngineTables tables = fixture::tables();
  EngineConfig config;
  PhoneticState state{dict.search()};
};

TEST_F(Candidates, WithoutSuggestionsOneTranscriptionWithStraightQuotes) {
  config.phonetic_suggestions = false;
  const struct {
    std::string_view typed, text;
  } kCases[] = {{"ami.", "আমি।"}, {"\"ami\"", "\"আমি\""}, {"...", "..."}, {":)", "ঃ)"}};
  for (const auto &c : kCases)
    EXPECT_EQ(type(c.typed), CandidateList::one(std::string(c.text), false)) << c.typed;
  EXPECT_TRUE(state.ranked.empty());
}

TEST_F(Candidates, InputThatWritesNothingIsShownAsTyped) {
  // An empty answer means nothing is pending, so it is never given for pending input.
  config.phonetic_suggestions = false;
  EXPECT_EQ(type("`"), CandidateList::one("`", false));
  config.phonetic_suggestions = true;
  EXPECT_EQ(texts("`"), Texts{"`"});
  for (std::string_view typed : {"`", "``", "k`"})
    for (const std::string &text : texts(typed))
      EXPECT_FALSE(text.empty()) << typed;
}

TEST_F(Candidates, RankedLists) {
  const struct {
    std::string_view typed;
    Texts expected;
  } kCases[] = {
      // Exact match first, then the emoji of a candidate, then the word at distance 1.
      {"ami", {"আমি", "🙋", "অমি"}},
      // Equal distances keep the byte order of the words; the transcription comes last.
      {"bhot", {"ভোট", "ভোৎ", "ভত"}},
      // Punctuation frames every candidate; the full transcription is already among them.
      {"ami,", {"আমি,", "🙋,", "অমি,"}},
      {"\"ami\"", {"“আমি”", "“🙋”", "“অমি”"}},
      {"...", {"..."}},
      // An emoticon: its emoji and the input, then the unframed and the full transcription.
      {":)", {"😃", ":)", "ঃ", "ঃ)"}},
      // English-name emoji by place: after the exact word, before the word at distance 1.
      {"smile", {"স্মিলে", "😀", "😄", "স্মিল"}},
      // The built-in correction first; its name's emoji follow.
      {"ok", {"ওকে", "👍", "🆗", "অক"}},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(texts(c.typed), c.expected) << c.typed;
}

TEST_F(Candidates, SwitchesChangeTheList) {
  const struct {
    bool ansi, typed_text, smart_quotes;
    std::string_view typed;
    Texts expected;
  } kCases[] = {
      {false, true, true, "ami", {"আমি", "🙋", "অমি", "ami"}},
      {false, true, true, "!!", {"!!"}}, // transcribes to itself: not repeated
      {false, true, true, "..", {"।।", ".."}},
      {false, true, true, ":)", {"😃", ":)", "ঃ", "ঃ)"}}, // the emoticon is the typed text
      {true, true, true, "ami", {"আমি", "অমি"}},         // no emoji, no typed text
      {true, false, true, ":)", {"ঃ)"}},                 // the middle's transcription is framed
      {false, false, false, "\"ami\"", {"\"আমি\"", "\"🙋\"", "\"অমি\""}},
  };
  for (const auto &c : kCases) {
    config.ansi_output = c.ansi;
    config.include_typed_text = c.typed_text;
    config.smart_quotes = c.smart_quotes;
    const CandidateList list = type(c.typed);
    ASSERT_NE(list.many(), nullptr) << c.typed;
    EXPECT_EQ(list.many()->candidates, c.expected) << c.typed << " ansi " << c.ansi;
    EXPECT_EQ(list.many()->ansi, c.ansi);
  }
}

TEST_F(Candidates, TheUsersCorrectionReplacesTheBuiltInOne) {
  EXPECT_EQ(texts("thx"), (Texts{"থেঙ্কস", "থক্স"}));
  PhoneticState fresh{dict.search()};
  fresh.user_autocorrect = {{"thx", "Oke"}};
  fresh.input = "thx";
  const CandidateList list = compute_phonetic_candidates(fresh, tables, config);
  EXPECT_EQ(list.many()->candidates, (Texts{"ওকে", "থক্স"}));
  EXPECT_EQ(fresh.ranked.front().kind, CandidateKind::Autocorrected);
}

TEST_F(Candidates, PunctuationOnlySearchesNothing) {
  EXPECT_EQ(selected("..."), 0u);
  EXPECT_EQ(dict.searches, 0);
  EXPECT_EQ(state.word_cache.size(), 0u);
}

TEST_F(Candidates, SuffixesJoinCachedHeads) {
  const struct {
    std::string_view typed;
    Texts expected;
  } kCases[] = {
      {"ronge", {"রঙে", "রঙ্গে"}},             // ং becomes ঙ
      {"kothae", {"কথা\u09DFে", "কথাএ"}},     // য় (U+09DF) between a kar and a kar
      {"bhoter", {"ভোতের", "ভোটের", "ভতের"}}, // ৎ becomes ত; each form by its own distance
      {"tomarke", {"তোমারকে", "তমারকে"}},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(texts(c.typed), c.expected) << c.typed;

  // Without the head's own computation there is nothing to join.
  PhoneticState fresh{dict.search()};
  fresh.input = "ronge";
  EXPECT_EQ(compute_phonetic_candidates(fresh, tables, config).many()->candidates, (Texts{"রঙ্গে"}));
}

// A joined form is no listed word: it ranks by its own distance, two edits further, so the
// listed word one edit from the plain reading comes first.
TEST_F(Candidates, JoinedFormsRankAfterListedWordsNearTheReading) {
  EXPECT_EQ(texts("tomake"), (Texts{"তোমাকে", "তমাকে"}));
  const auto joined = std::ranges::find(state.ranked, std::string_view("তমাকে"), &RankedText::text);
  ASSERT_NE(joined, state.ranked.end());
  EXPECT_EQ(joined->kind, CandidateKind::Dictionary);
  EXPECT_EQ(joined->score, 20); // the plain reading itself, two edits further

  // A correction joined to a suffix is such a guess too, not a correction: *oki* is ওকি
  // before the correction of *ok* with ই.
  EXPECT_EQ(texts("oki"), (Texts{"ওকি", "ওকেই", "অকি"}));
  EXPECT_EQ(state.ranked[1].kind, CandidateKind::Dictionary);
}

TEST_F(Candidates, AWordsEmojiFollowTheWord) {
  // কথা is one edit from the plain reading of *kothaa*: its emoji come after it.
  EXPECT_EQ(texts("kothaa"), (Texts{"কথা", "💬", "🗣️", "কথাআ"}));
  EXPECT_EQ(texts("ami"), (Texts{"আমি", "🙋", "অমি"}));
}

TEST_F(Candidates, WordsNoRunningTextUsesRankOneAndAHalfEditsFurther) {
  state.word_in_use = [](std::string_view word) { return word != "আমি" && word != "ভোট"; };
  EXPECT_EQ(texts("ami"), (Texts{"অমি", "আমি", "🙋"}));
  EXPECT_EQ(texts("bhot"), (Texts{"ভোৎ", "ভোট", "ভত"}));
}

// A word running text uses four times or more (class 3) comes before a reading one edit nearer
// that it does not use; one used once does not. Emoji keep their place after their word.
TEST_F(Candidates, FrequentWordsWinOverUncountedReadingsOneEditNearer) {
  const struct {
    std::uint8_t ami_other; // frequency class of অমি, one edit from the reading আমি
    std::uint8_t ami;       // of আমি
    Texts expected;
  } kCases[] = {
      {0, 0, {"আমি", "🙋", "অমি"}}, {1, 0, {"আমি", "🙋", "অমি"}}, {3, 0, {"অমি", "আমি", "🙋"}},
      {3, 1, {"অমি", "আমি", "🙋"}}, // equal scores: the more frequent word first
      {5, 3, {"আমি", "🙋", "অমি"}},
  };
  for (const auto &c : kCases) {
    PhoneticState fresh{dict.search()};
    fresh.word_frequency = [&](std::string_view word) -> std::optional<std::uint8_t> {
      return word == "অমি" ? c.ami_other : word == "আমি" ? c.ami : 0;
    };
    CandidateList last = CandidateList::empty();
    for (std::string_view typed : {"a", "am", "ami"}) {
      fresh.input = typed;
      last = compute_phonetic_candidates(fresh, tables, config);
    }
    ASSERT_TRUE(last.many());
    EXPECT_EQ(last.many()->candidates, c.expected) << int(c.ami_other) << " " << int(c.ami);
  }
}

// A final o after a consonant transcribes as the inherent vowel (বল for *bolo*), but reads as ো
// when running text counts the word so written: then the bare word is an edit further.
TEST_F(Candidates, TypedFinalOReadsAsOKarWhenThatWordIsCounted) {
  dict.words["bolo"] = {"বল", "বলো"};
  const struct {
    std::optional<std::uint8_t> bol, bolo; // frequency classes; none: not in use
    Texts expected;
  } kCases[] = {
      {6, 2, {"বলো", "বল"}},
      {6, 0, {"বল", "বলো"}}, // in use but never counted: the plain reading stays
      {6, std::nullopt, {"বল", "বলো"}},
  };
  for (const auto &c : kCases) {
    PhoneticState fresh{dict.search()};
    fresh.word_frequency = [&](std::string_view word) -> std::optional<std::uint8_t> {
      return word == "বল" ? c.bol : word == "বলো" ? c.bolo : 0;
    };
    CandidateList last = CandidateList::empty();
    for (std::string_view typed : {"b", "bo", "bol", "bolo"}) {
      fresh.input = typed;
      last = compute_phonetic_candidates(fresh, tables, config);
    }
    ASSERT_TRUE(last.many());
    EXPECT_EQ(last.many()->candidates, c.expected) << (c.bolo ? int(*c.bolo) : -1);
  }
  EXPECT_EQ(texts("bolo"), (Texts{"বল", "বলো"})) << "no frequencies: distance alone";
}

// A ো form that running text uses but never counts leads too where it counts none of the other
// words the letters spell (তেরো for *tero*), from four letters typed: a counted other word
// keeps its place (যেন for *jeno*), and so does a shorter prefix (*aso*). A word ending in ো
// that differs from the letters elsewhere too costs nothing for its ো (আঠারো for *atharo*,
// whose letters spell আথার): then the frequencies decide, and where nothing is counted, the ো
// typed.
TEST_F(Candidates, TypedFinalOReadsAsOKarWhereNoOtherWordIsCounted) {
  dict.words["tero"] = {"টের", "তের", "তেরো"};
  dict.words["jeno"] = {"জেন", "জেনো", "যেন"};
  dict.words["aso"] = {"আস", "আসো"};
  dict.words["atharo"] = {"আঠার", "আঠারো"};
  const struct {
    std::string_view counted; // a word of frequency class `often`; the others are class 0
    std::uint8_t often;
    std::string_view typed;
    Texts first_two;
  } kCases[] = {
      {"", 0, "tero", {"তেরো", "তের"}},          {"", 0, "jeno", {"জেনো", "জেন"}},
      {"যেন", 4, "jeno", {"যেন", "জেন"}},        {"", 0, "aso", {"আস", "আসো"}},
      {"আঠারো", 1, "atharo", {"আঠারো", "আঠার"}}, // counted once: its ো alone is not an edit
      {"", 0, "atharo", {"আঠারো", "আঠার"}},      // nothing counted: the ো typed decides
      {"আঠার", 1, "atharo", {"আঠার", "আঠারো"}},
  };
  for (const auto &c : kCases) {
    PhoneticState fresh{dict.search()};
    const std::vector<std::string> &spelt = dict.words.find(c.typed)->second;
    fresh.word_frequency = [&](std::string_view word) -> std::optional<std::uint8_t> {
      if (word == c.counted)
        return c.often;
      if (std::ranges::find(spelt, word) != spelt.end())
        return 0;
      return std::nullopt; // the letters' own ো form (আথারো) is no word
    };
    const Texts list = listed(c.typed, fresh);
    ASSERT_GE(list.size(), 2u) << c.typed;
    EXPECT_EQ(Texts(list.begin(), list.begin() + 2), c.first_two) << c.typed << " " << c.counted;
  }
}

// A word found only by reading a typed "a" as the inherent vowel (কল for *kal*) comes after the
// reading with আ, however often running text uses either; one that no running text uses is not
// offered; a form joined to it comes after the one joined to the আ reading. With no other
// word it comes before the transcription (করিম for *karim*), and before a reading with আ that
// no running text uses when it is used four times or more (পরিবার for *paribar*).
TEST_F(Candidates, InherentAReadingsComeAfterTheReadingWithAKar) {
  const auto search = [](std::string_view roman) -> FoundWords {
    if (roman == "kal")
      return {{"কাল"}, {"কল", "কলি"}};
    if (roman == "karim")
      return {{}, {"করিম"}};
    if (roman == "paribar")
      return {{"পারিবার"}, {"পরিবার"}};
    return {};
  };
  const struct { std::uint8_t kal, kol; } kCases[] = {{0, 0}, {0, 11}, {1, 11}, {11, 0}};
  for (const auto &c : kCases) {
    PhoneticState fresh{search};
    fresh.word_frequency = [&](std::string_view word) -> std::optional<std::uint8_t> {
      if (word == "কাল")
        return c.kal;
      if (word == "কল")
        return c.kol;
      if (word == "করিম")
        return 2;
      return std::nullopt; // কলি: no running text uses it
    };
    const auto typed = [&](std::string_view word) { return listed(word, fresh); };
    EXPECT_EQ(typed("kal"), (Texts{"কাল", "কল"})) << int(c.kal) << " " << int(c.kol);
    EXPECT_EQ(typed("kale"), (Texts{"কালে", "কলে"})) << int(c.kal) << " " << int(c.kol);
    EXPECT_EQ(typed("karim"), (Texts{"করিম", "কারিম"}));
  }
  for (const auto &[poribar, expected] :
       {std::pair<std::uint8_t, Texts>{3, {"পরিবার", "পারিবার"}}, {2, {"পারিবার", "পরিবার"}}}) {
    PhoneticState fresh{search};
    fresh.word_frequency = [&](std::string_view word) -> std::optional<std::uint8_t> {
      if (word == "পরিবার")
        return poribar;
      return std::nullopt; // পারিবার: no running text uses it
    };
    EXPECT_EQ(listed("paribar", fresh), expected) << int(poribar);
  }
}

// A word found only by reading a plain stop as its aspirate comes after every word of the other
// readings that running text uses a quarter as often as it or more, however far they are (কোঁটা,
// three edits from *kota*); past rarer ones it goes by its distance, so a frequent word comes
// before a far reading running text seldom or never uses (ভাই before বৈ for *bai*), while a loose
// word running text seldom uses comes after every word in use. With no other word it comes first
// (ধর্ম for *dormo*). Only words running text uses are offered, two at most and only within the
// five shown, from the third letter typed, and no suffix is joined to them.
TEST_F(Candidates, LooseReadingsComeAfterWordsUsedNearlyAsOften) {
  const auto search = [](std::string_view roman) -> FoundWords {
    if (roman == "kota")
      return {{"কতা", "কোঁটা"}, {}, {"কথা"}};
    if (roman == "bai")
      return {{"বাই", "বৈ", "বয়াই"}, {}, {"ভাই"}};
    if (roman == "boi")
      return {{"বই", "বৈ"}, {}, {"ভই"}};
    if (roman == "dormo")
      return {{}, {}, {"ধরমো", "ধর্ম", "ধর্মো", "ঢর্ম"}};
    if (roman == "kaka")
      return {{"কাকা", "কাকি", "কাকু", "কাক", "কাঁকা", "কোকা"}, {}, {"খাকা"}};
    if (roman == "do")
      return {{}, {}, {"ধো"}};
    return {};
  };
  const auto counts = [](std::uint8_t kota) {
    return [kota](std::string_view word) -> std::optional<std::uint8_t> {
      static const std::pair<std::string_view, std::uint8_t> kClasses[] = {
          {"কথা", 9},  {"ভাই", 3},  {"বাই", 2}, {"ধর্ম", 1},  {"ভই", 1},   {"খাকা", 9},
          {"কতা", 0},  {"বৈ", 0},   {"বই", 1},  {"ধর্মো", 0}, {"ধরমো", 0}, {"ধো", 0},
          {"কাকা", 0}, {"কাকি", 0}, {"কাকু", 0}, {"কাক", 0},  {"কাঁকা", 0}, {"কোকা", 0}};
      if (word == "কোঁটা")
        return kota;
      for (const auto &[w, c] : kClasses)
        if (w == word)
          return c;
      return std::nullopt; // ঢর্ম, বয়াই: no running text uses them
    };
  };
  const auto place = [](const Texts &list, std::string_view word) {
    return static_cast<std::size_t>(std::ranges::find(list, word) - list.begin());
  };
  {
    // Nearer by distance, কথা comes after a word used half as often.
    PhoneticState fresh{search};
    fresh.word_frequency = counts(8);
    const Texts kota = listed("kota", fresh);
    EXPECT_LT(place(kota, "কোঁটা"), place(kota, "কথা"));
    EXPECT_LT(place(kota, "কতা"), place(kota, "কথা")) << "the word the letters spell";
  }
  {
    PhoneticState fresh{search};
    fresh.word_frequency = counts(1);
    const Texts kota = listed("kota", fresh);
    EXPECT_LT(place(kota, "কথা"), place(kota, "কোঁটা")) << "a word used far less goes by distance";
  }
  PhoneticState fresh{search};
  fresh.word_frequency = counts(8);
  const auto typed = [&](std::string_view word) { return listed(word, fresh); };
  const Texts bai = typed("bai");
  EXPECT_EQ(bai.front(), "বাই");
  EXPECT_LT(place(bai, "ভাই"), place(bai, "বৈ"));
  EXPECT_LT(place(bai, "ভাই"), place(bai, "বয়াই"));
  const Texts boi = typed("boi");
  EXPECT_LT(place(boi, "বৈ"), place(boi, "ভই"))
      << "a loose word seldom used comes after the words in use";
  EXPECT_EQ(std::ranges::count(typed("kaka"), "খাকা"), 0) << "not past the five shown";
  const Texts dormo = typed("dormo");
  ASSERT_GE(dormo.size(), 2u);
  const auto count = [](const Texts &list, std::initializer_list<std::string_view> words) {
    return std::ranges::count_if(
        list, [&](const std::string &t) { return std::ranges::find(words, t) != words.end(); });
  };
  EXPECT_EQ(count({dormo.front()}, {"ধর্ম", "ধর্মো", "ধরমো"}), 1) << "before the transcription";
  EXPECT_EQ(count(dormo, {"ধর্ম", "ধর্মো", "ধরমো"}), 2) << "two at most";
  EXPECT_EQ(count(dormo, {"ঢর্ম"}), 0) << "in use only";
  EXPECT_EQ(std::ranges::count(typed("do"), "ধো"), 0) << "two letters typed";
  EXPECT_EQ(std::ranges::count(typed("kotake"), "কথাকে"), 0) << "no suffix joined";
  EXPECT_EQ(std::ranges::count(typed("kotake"), "কতাকে"), 1);
}

TEST(JoinSuffix, Rules) {
  const struct {
    std::string_view base, suffix, joined;
  } kCases[] = {
      {"রং", "ে", "রঙে"},       {"রং", "কে", "রঙকে"},   {"কথা", "ে", "কথা\u09DFে"},
      {"আ", "ের", "আ\u09DFের"}, {"কথা", "কে", "কথাকে"}, {"ভোৎ", "ের", "ভোতের"},
      {"কৄ", "ে", "কৄে"},         {"ভাত", "ে", "ভাতে"},   {"", "ে", "ে"}, // no last character: plain
  };
  for (const auto &c : kCases)
    EXPECT_EQ(join_suffix(c.base, c.suffix), c.joined) << c.base << " + " << c.suffix;
}

TEST_F(Candidates, RememberedChoiceIsPreselectedWhenListed) {
  state.remembered_choices = {{"ami", "অমি"}};
  EXPECT_EQ(selected("ami"), 2u);
  EXPECT_EQ(selected("ami,"), 2u) << "the choice is framed like the candidates";
  EXPECT_EQ(state.preselected_index, 2u);

  // Derived through the shortest known suffix and remembered from then on.
  EXPECT_EQ(texts("amike"), (Texts{"আমিকে", "অমিকে"}));
  EXPECT_EQ(state.preselected_index, 1u);
  EXPECT_EQ(state.remembered_choices.at("amike"), "অমিকে");

  state.remembered_choices = {{"ami", "নেই"}};
  EXPECT_EQ(selected("ami"), 0u) << "a choice that is not listed";

  // Without a choice the bare frame is looked for: an emoticon of punctuation alone
  // preselects itself as typed.
  EXPECT_EQ(texts(";)"), (Texts{"😉", ";)"}));
  EXPECT_EQ(state.preselected_index, 1u);
}

TEST_F(Candidates, TwoLetterWordsDeriveAChoiceButTakeNoSuffix) {
  state.remembered_choices = {{"a", "আ"}};
  EXPECT_EQ(texts("ae"), (Texts{"আএ"}));
  EXPECT_EQ(state.preselected_index, 0u);
  EXPECT_EQ(state.remembered_choices.at("ae"), "আ\u09DFে");
}

TEST_F(Candidates, WordsAreSearchedOnceAndCachedBeforeExtras) {
  texts("ami");
  EXPECT_EQ(dict.searches, 3); // a, am, ami
  EXPECT_EQ(texts("ami"), (Texts{"আমি", "🙋", "অমি"}));
  EXPECT_EQ(dict.searches, 3);
  const auto *cached = state.word_cache.find("ami");
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(*cached, (std::vector<RankedCandidate>{{"অমি", CandidateKind::Dictionary, 10},
                                                   {"আমি", CandidateKind::Dictionary, 0}}));
}

TEST(WordCacheBound, LeastRecentlyUsedWordLeavesFirst) {
  WordCache cache(3);
  for (std::string_view w : {"a", "b", "c"})
    cache.insert(w, {{std::string(w), CandidateKind::Dictionary, 0}});
  ASSERT_NE(cache.find("a"), nullptr); // a is now the most recent
  cache.insert("d", {});
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_FALSE(cache.contains("b"));
  for (std::string_view w : {"a", "c", "d"})
    EXPECT_TRUE(cache.contains(w)) << w;
  EXPECT_EQ(cache.find("a")->front().text, "a");
}

TEST(WordCacheBound, EveryUseMovesAWordToTheNewest) {
  WordCache cache(3);
  auto insert = [&](std::string_view w) {
    cache.insert(w, {{std::string(w), CandidateKind::Dictionary, 0}});
  };
  for (std::string_view w : {"a", "b", "c"})
    insert(w);
  ASSERT_NE(cache.find("b"), nullptr); // from the middle
  ASSERT_NE(cache.find("b"), nullptr); // already the newest
  ASSERT_NE(cache.find("a"), nullptr); // the oldest: c is now
  insert("d");
  EXPECT_FALSE(cache.contains("c"));
  insert("e"); // b is the oldest now
  EXPECT_FALSE(cache.contains("b"));
  for (std::string_view w : {"a", "d", "e"}) {
    ASSERT_NE(cache.find(w), nullptr) << w;
    EXPECT_EQ(cache.find(w)->front().text, w);
  }
  insert("f"); // a, d and e were used in that order
  EXPECT_FALSE(cache.contains("a"));
  EXPECT_EQ(cache.size(), 3u);
}

} // namespace
} // namespace nuvak
