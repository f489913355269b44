#include "nuvak/fixed_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/key_codes.h"

namespace nuvak {
namespace {

using fixture::code_of;

// A small hand-written layout that reaches every composition rule.
TextMap test_layout() {
  return {
      {"Key_k_Normal", "ক"},      {"Key_k_AltGr", "খ"},
      {"Key_m_Normal", "ম"},      {"Key_r_Normal", "র"},
      {"Key_s_Normal", "ষ"},      {"Key_b_Normal", "ব"},
      {"Key_g_Normal", "্"},       {"Key_a_Normal", "া"},
      {"Key_i_Normal", "ি"},      {"Key_e_Normal", "ে"},
      {"Key_o_Normal", "ৈ"},      {"Key_u_Normal", "ু"},
      {"Key_c_Normal", "ঁ"},       {"Key_y_Normal", "্য"},
      {"Key_R_Normal", "র্"},      {"Key_q_Normal", "ৗ"},
      {"Key_x_Normal", "ৄ"},       {"Key_z_Normal", ""},
      {"Key_Quote_Normal", "\""}, {"Key_Comma_Normal", ","},
      {"Key_Period_Normal", "।"}, {"Num7", "৭"},
      {"Key_Num7_Normal", "x"},   {"Key_7_Normal", "7"},
  };
}

enum Switch : unsigned {
  None = 0,
  Lone = 1,
  Chandra = 2,
  Zwnj = 4,
  Reph = 8,
  Numpad = 16,
  KarFirst = 32,
};

EngineConfig config_with(unsigned switches) {
  EngineConfig c;
  c.lone_kar_as_vowel = switches & Lone;
  c.chandrabindu_after_kar = switches & Chandra;
  c.zwnj_before_u_kar = switches & Zwnj;
  c.reph_after_consonant = switches & Reph;
  c.numpad_keys = switches & Numpad;
  c.kar_before_consonant = switches & KarFirst;
  return c;
}

class FixedLayoutTest : public ::testing::Test {
protected:
  void make(BanglaPrefixSearch search) {
    method = create_fixed_layout_typing(test_layout(), std::move(search));
  }
  CandidateList type(std::string_view keys, std::uint8_t modifier = 0) {
    CandidateList last = CandidateList::empty();
    for (char c : keys)
      last = method->press_key(code_of(c), modifier, 0, tables, config);
    return last;
  }
  std::unique_ptr<InputMethod> method = create_fixed_layout_typing(
      test_layout(), [](std::string_view) { return std::vector<std::string>{}; });
  EngineTables tables;
  EngineConfig config;
};

TEST_F(FixedLayoutTest, CompositionRules) {
  const struct {
    unsigned switches;
    std::string_view keys;
    std::string_view composed;
  } kCases[] = {
      {None, "ki", "কি"},
      {None, "i", "ি"}, // a lone kar stays a kar
      {Lone, "a", "আ"},
      {Lone, "kai", "কাই"},
      {Lone, "kax", "কা"}, // ৄ has no vowel
      {Lone, "\"a", "\"আ"},
      {None, "kga", "কআ"}, // a kar after a hasanta is its vowel, whatever the switches
      {Lone | KarFirst, "kga", "কআ"},
      {None, "kgx", "ক্"},
      {None, "kgg", "ক্\u200C"},
      {None, "kgq", "কঔ"},
      {KarFirst, "ekq", "ক\u09CC"},
      {None, "keq", "ক\u09C7\u09D7"}, // the length mark joins only with the switch
      {Chandra, "kca", "কাঁ"},
      {None, "kca", "কঁা"},
      {Zwnj, "ru", "র\u200Cু"},
      {Zwnj, "au", "াু"},
      {KarFirst, "ik", "কি"},
      {KarFirst, "eka", "কো"},
      {KarFirst, "ikgs", "ক্ষি"}, // the kar waits through the hasanta
      {KarFirst, "iky", "ক্যি"},
      {KarFirst | Lone, "ia", "ইআ"},
      {KarFirst, "ia", "া"}, // the pending kar is dropped
      {None, "kry", "কর\u200D্য"},
      {None, "kRy", "কর্্য"}, // no joiner after a reph
      {Reph, "kmR", "কর্ম"},
      {Reph, "kgsR", "র্ক্ষ"},
      {Reph, "kmaR", "কর্মা"},
      {Reph, "kacR", "র্কাঁ"},
      {Reph, "R", "র্"},
      {Reph, "aR", "ার্"},
      {None, "kmR", "কমর্"},
      {None, "k7z", "ক7"}, // an empty layout text produces nothing
  };
  for (const auto &c : kCases) {
    config = config_with(c.switches);
    method->reset_input();
    const CandidateList got = type(c.keys);
    const std::string_view shown = got.single() ? std::string_view(got.single()->text) : "?";
    EXPECT_EQ(shown, c.composed) << "keys " << c.keys << " switches " << c.switches;
  }
}

TEST_F(FixedLayoutTest, AltGrLayerAndKeypad) {
  EXPECT_EQ(type("k", MODIFIER_ALTGR), CandidateList::one("খ", false));
  EXPECT_EQ(type("k", 1), CandidateList::one("খক", false));
  method->reset_input();
  EXPECT_EQ(method->press_key(71, 0, 0, tables, config), CandidateList::empty())
      << "keypad keys are ignored with numpad_keys off";
  config.numpad_keys = true;
  EXPECT_EQ(method->press_key(71, 0, 0, tables, config), CandidateList::one("৭", false));
  EXPECT_EQ(type("7"), CandidateList::one("৭7", false));
}

TEST_F(FixedLayoutTest, BackspaceAndPendingKar) {
  config.kar_before_consonant = true;
  type("bi"); // ি after a consonant waits for the next one
  EXPECT_TRUE(method->has_pending_input());
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::one("ব", false));
  EXPECT_EQ(type("k"), CandidateList::one("বক", false)) << "the kar was dropped";
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::one("ব", false));
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::empty());
  EXPECT_FALSE(method->has_pending_input());

  // Only a pending kar: it is shown, never an empty answer, with or without suggestions.
  for (bool suggestions : {false, true}) {
    config.fixed_suggestions = suggestions;
    method->reset_input();
    EXPECT_EQ(type("i"), CandidateList::one("ি", false)) << suggestions;
    EXPECT_EQ(type("z"), CandidateList::one("ি", false)) << "a key that writes nothing";
    EXPECT_TRUE(method->has_pending_input());
  }
  config.fixed_suggestions = false;
  type("km");
  EXPECT_EQ(method->press_backspace(true, tables, config), CandidateList::empty());
  EXPECT_FALSE(method->has_pending_input());
}

TEST_F(FixedLayoutTest, AnUnknownKeyCodeIsRefusedWithoutChange) {
  const CandidateList before = type("bk");
  set_unknown_key_check(false);
  EXPECT_EQ(method->press_key(14, 0, 0, tables, config), before);
  set_unknown_key_check(true);
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::one("ব", false));
}

// Completions come from a fake dictionary that records what it was asked.
class FixedSuggestionsTest : public FixedLayoutTest {
protected:
  void SetUp() override {
    make([this](std::string_view prefix) {
      asked.emplace_back(prefix);
      std::vector<std::string> out;
      for (const std::string &w : words)
        if (w.size() > prefix.size() && w.starts_with(prefix))
          out.push_back(w);
      return out;
    });
    config.fixed_suggestions = true;
  }
  std::vector<std::string> candidates(const CandidateList &list) {
    return list.many() ? list.many()->candidates : std::vector<std::string>{"<One>"};
  }

  std::vector<std::string> words = {"করে", "করা", "কর", "করি", "রুম", "কমলা"};
  std::vector<std::string> asked;
};

TEST_F(FixedSuggestionsTest, WordFirstThenCompletionsByDistanceAndBytes) {
  const CandidateList list = type("kr");
  ASSERT_NE(list.many(), nullptr);
  EXPECT_EQ(list.many()->typed, "কর");
  EXPECT_EQ(list.many()->selected_index, 0u);
  EXPECT_EQ(candidates(list), (std::vector<std::string>{"কর", "করা", "করি", "করে"}));
  EXPECT_EQ(asked.back(), "কর");
  // A key without text repeats the last list.
  EXPECT_EQ(type("z"), list);
}

TEST_F(FixedSuggestionsTest, AtMostNineAndTypedKeysLast) {
  for (const char *kar : {"া", "ি", "ী", "ু", "ূ", "ৃ", "ে", "ৈ", "ো", "ৌ", "ং"})
    words.push_back(std::string("ক") + kar);
  EXPECT_EQ(candidates(type("k")).size(), 9u);
  method->reset_input();
  config.include_typed_text = true;
  const auto with_typed = candidates(type("k"));
  ASSERT_EQ(with_typed.size(), 9u);
  EXPECT_EQ(with_typed.front(), "ক");
  EXPECT_EQ(with_typed.back(), "k");
  method->reset_input();
  config.ansi_output = true;
  EXPECT_NE(candidates(type("k")).back(), "k") << "ansi output leaves the typed keys out";
}

TEST_F(FixedSuggestionsTest, BackspaceInsideAKeyOfTwoCharactersLeavesNoEmptyCandidate) {
  config.include_typed_text = true;
  EXPECT_EQ(candidates(type("y")), (std::vector<std::string>{"্য", "y"}));
  // Half of the key's text is left and no typed key stands for it.
  EXPECT_EQ(candidates(method->press_backspace(false, tables, config)),
            (std::vector<std::string>{"্"}));
  EXPECT_TRUE(method->has_pending_input());
}

TEST_F(FixedSuggestionsTest, PunctuationFramesEveryCandidate) {
  EXPECT_EQ(candidates(type("\"kr,")),
            (std::vector<std::string>{"“কর,", "“করা,", "“করি,", "“করে,"}));
  EXPECT_EQ(asked.back(), "কর") << "punctuation is stripped from the search prefix";
  method->reset_input();
  config.smart_quotes = false;
  EXPECT_EQ(candidates(type("\"kr")).front(), "\"কর");
}

TEST_F(FixedSuggestionsTest, ZwnjBeforeUKarInOutputAndCompletions) {
  config.zwnj_before_u_kar = true;
  EXPECT_EQ(candidates(type("ru")), (std::vector<std::string>{"র\u200Cু", "র\u200Cুম"}));
  EXPECT_EQ(asked.back(), "রু");
}

TEST_F(FixedSuggestionsTest, EmojiOfTheBanglaWordUnlessAnsi) {
  tables.emoji_by_bangla_word = {{"কর", {"✋", "👐"}}};
  EXPECT_EQ(candidates(type("kr,")),
            (std::vector<std::string>{"কর,", "✋,", "👐,", "করা,", "করি,", "করে,"}));
  method->reset_input();
  tables.emoji_by_emoticon = {{"kr,", "🙂"}};
  EXPECT_EQ(candidates(type("kr,"))[1], "🙂") << "an emoticon of the typed keys, unframed";
  method->reset_input();
  config.ansi_output = true;
  EXPECT_EQ(candidates(type("kr,")).size(), 4u);
}

} // namespace
} // namespace nuvak

namespace nuvak {
namespace {

TEST(FixedLayoutBuiltinDictionary, CompletesFromTheBuiltInWords) {
  auto method = create_fixed_layout_typing({{"Key_k_Normal", "ক"}, {"Key_r_Normal", "র"}});
  EngineTables tables;
  EngineConfig config;
  config.fixed_suggestions = true;
  method->press_key(code_of('k'), 0, 0, tables, config);
  const CandidateList list = method->press_key(code_of('r'), 0, 0, tables, config);
  ASSERT_NE(list.many(), nullptr);
  const auto &c = list.many()->candidates;
  EXPECT_EQ(c.front(), "কর");
  ASSERT_EQ(c.size(), 9u) << "the built-in list has many more words after কর";
  for (const std::string &word : c)
    EXPECT_TRUE(word.starts_with("কর")) << word;
  // All at distance one, so in byte order.
  EXPECT_TRUE(std::ranges::is_sorted(c.begin() + 1, c.end()));
}

} // namespace
} // namespace nuvak
