// The phonetic engine over the built-in data: common words reach the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/os.h"
#include "fixtures/key_codes.h"
#include "nuvak/engine.h"

namespace nuvak {
namespace {

namespace fs = std::filesystem;

using fixture::code_of;

class BuiltinPhonetic : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() /
                        ("nuvak_builtin_" + std::to_string(tovk::os::process_id())));
    fs::create_directories(*dir_);
    EngineConfig config;
    config.layout = std::string(LAYOUT_VELTO_PHONETIC);
    config.user_dir = *dir_;
    config.phonetic_suggestions = true;
    auto built = create_input_engine(config);
    ASSERT_TRUE(built.has_value()) << built.error();
    engine_ = new InputEngine(std::move(*built));
  }
  static void TearDownTestSuite() {
    delete engine_;
    fs::remove_all(*dir_);
    delete dir_;
  }

  // Types the word key by key, as the program does, and returns the last list's candidates.
  static std::vector<std::string> type_word(std::string_view word) {
    engine_->reset_input();
    CandidateList last = CandidateList::empty();
    for (char c : word)
      last = engine_->press_key(code_of(c), 0, 0);
    engine_->reset_input();
    if (const auto *many = last.many())
      return many->candidates;
    ADD_FAILURE() << word << " gave no ranked list";
    return {};
  }

  static inline fs::path *dir_ = nullptr;
  static inline InputEngine *engine_ = nullptr;
};

bool offers(const std::vector<std::string> &candidates, std::string_view word, std::size_t within) {
  const auto end =
      candidates.begin() + static_cast<std::ptrdiff_t>(std::min(within, candidates.size()));
  return std::find(candidates.begin(), end, word) != end;
}

TEST_F(BuiltinPhonetic, CommonWordsAreAmongTheCandidates) {
  const struct {
    std::string_view roman, bangla;
  } kWords[] = {{"ami", "আমি"},    {"tumi", "তুমি"},   {"bangla", "বাংলা"},
                {"kemon", "কেমন"}, {"ekjon", "একজন"}, {"amader", "আমাদের"}};
  for (const auto &w : kWords)
    EXPECT_TRUE(offers(type_word(w.roman), w.bangla, SIZE_MAX)) << w.roman;
}

// The program shows five candidates: a sentence of common words is typed from them.
TEST_F(BuiltinPhonetic, SentencesOfCommonWordsComeFromTheFirstFive) {
  const struct {
    std::string_view roman, bangla;
  } kSentences[] = {{"ami tomake bhalobashi", "আমি তোমাকে ভালবাসি"},
                    {"apni kemon achen", "আপনি কেমন আছেন"},
                    {"amader desh bangladesh", "আমাদের দেশ বাংলাদেশ"}};
  for (const auto &s : kSentences) {
    std::string_view roman = s.roman, bangla = s.bangla;
    while (!roman.empty()) {
      const std::size_t r = std::min(roman.find(' '), roman.size());
      const std::size_t b = std::min(bangla.find(' '), bangla.size());
      EXPECT_TRUE(offers(type_word(roman.substr(0, r)), bangla.substr(0, b), 5))
          << roman.substr(0, r) << " in " << s.roman;
      roman.remove_prefix(std::min(r + 1, roman.size()));
      bangla.remove_prefix(std::min(b + 1, bangla.size()));
    }
  }
}

// A common sentence typed word by word: each word's first candidate is the word meant (one of
// the spellings after "|"). The plain reading of the letters is often a misspelling that running
// text carries (তমাকে) or a rare word (জাব, ছাই): the word meant must still come first.
TEST_F(BuiltinPhonetic, SentencesTypeTheWordMeantFirst) {
  const struct {
    std::string_view roman;
    std::vector<std::string_view> bangla;
  } kSentences[] = {
      {"ami tomake bhalobashi", {"আমি", "তোমাকে", "ভালবাসি|ভালোবাসি"}},
      {"apni kemon achen", {"আপনি", "কেমন", "আছেন"}},
      {"amar nam ki", {"আমার", "নাম", "কি|কী"}},
      {"ajke brishti hobe", {"আজকে", "বৃষ্টি", "হবে"}},
      {"ami bhat khabo", {"আমি", "ভাত", "খাব|খাবো"}},
      {"amra kal school e jabo", {"আমরা", "কাল", "স্কুল", "এ", "যাব|যাবো"}},
      {"ami tomar kotha shunechi", {"আমি", "তোমার", "কথা", "শুনেছি"}},
      {"shobai bhalo thakben", {"সবাই", "ভাল|ভালো", "থাকবেন"}},
      {"dhonnobad apnake", {"ধন্যবাদ", "আপনাকে"}},
      {"se ekhon ghumacche", {"সে", "এখন", "ঘুমাচ্ছে"}},
      {"ei boita khub sundor", {"এই", "বইটা", "খুব", "সুন্দর"}},
      {"tumi ki korcho", {"তুমি", "কি|কী", "করছ|করছো"}},
      {"onek din dekha hoyni", {"অনেক", "দিন", "দেখা", "হয়নি"}},
      {"kintu ami jani na", {"কিন্তু", "আমি", "জানি", "না"}},
      {"amader desh bangladesh", {"আমাদের", "দেশ", "বাংলাদেশ"}},
  };
  for (const auto &s : kSentences) {
    std::string_view roman = s.roman;
    for (std::string_view meant : s.bangla) {
      const std::size_t r = std::min(roman.find(' '), roman.size());
      const std::string_view word = roman.substr(0, r);
      roman.remove_prefix(std::min(r + 1, roman.size()));
      const std::vector<std::string> shown = type_word(word);
      ASSERT_FALSE(shown.empty()) << word;
      bool first = false;
      for (std::string_view rest = meant; !rest.empty();) {
        const std::size_t bar = std::min(rest.find('|'), rest.size());
        first = first || shown.front() == rest.substr(0, bar);
        rest.remove_prefix(std::min(bar + 1, rest.size()));
      }
      EXPECT_TRUE(first) << word << " in \"" << s.roman << "\" gave " << shown.front();
    }
    EXPECT_TRUE(roman.empty()) << s.roman;
  }
}

bool is_emoji(std::string_view text) {
  // Bangla words start with a letter of the Bangla block (3 bytes, E0 A6/A7 ..); typed text and
  // punctuation are ASCII; anything else the engine offers is an emoji.
  const auto b = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
  const bool bangla =
      text.size() >= 2 && b == 0xE0 &&
      (static_cast<unsigned char>(text[1]) == 0xA6 || static_cast<unsigned char>(text[1]) == 0xA7);
  return b >= 0x80 && !bangla;
}

// Every row of the everyday-words list the data tools are measured on: the word meant is
// offered, no emoji comes first, and the list's figures hold.
TEST_F(BuiltinPhonetic, EverydayWordsAreOfferedWithNoEmojiFirst) {
  std::ifstream in(std::string(TOVK_SOURCE_DIR) + "/tools/blocks/common_words.tsv");
  ASSERT_TRUE(in);
  std::size_t rows = 0, first = 0, top = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string roman = line.substr(0, tab);
    std::vector<std::string> meant;
    std::stringstream spellings(line.substr(tab + 1));
    for (std::string w; std::getline(spellings, w, '|');)
      meant.push_back(w);
    const std::vector<std::string> shown = type_word(roman);
    const auto at = std::ranges::find_if(
        shown, [&](const std::string &c) { return std::ranges::find(meant, c) != meant.end(); });
    ++rows;
    EXPECT_NE(at, shown.end()) << roman << " never offers " << meant.front();
    // An emoji follows the word it belongs to, so it never takes the first place.
    EXPECT_FALSE(is_emoji(shown.front())) << roman << " offers " << shown.front() << " first";
    first += at == shown.begin();
    top += at - shown.begin() < 5 && at != shown.end();
  }
  ASSERT_GE(rows, 400u);
  EXPECT_GE(first * 1000, rows * 929) << first << " of " << rows << " first";
  EXPECT_EQ(top, rows) << top << " of " << rows << " among the first five";
}

// What comes first: the word running text uses more where readings are about as close, the
// spelling Bangla writers give an English word, and the digit for a number typed alone (its
// emoji after it).
TEST_F(BuiltinPhonetic, FrequentWordsLoanwordsAndDigitsComeFirst) {
  const struct {
    std::string_view typed, first, later; // `later` follows `first` among the five ("" none)
  } kCases[] = {
      // how often running text uses a word
      {"chai", "চাই", "ছাই"},
      {"char", "চার", "ছার"},
      {"pach", "পাঁচ", "পাছ"},
      {"jai", "যাই", "জায়"},
      {"shob", "সব", "শব"},
      {"jonno", "জন্য", "জনন"},
      {"amio", "আমিও", "আমি"}, // the letters typed past a frequent word were meant
      {"kromchari", "কর্মচারী", "কর্মচারি"}, // the i running text prints, not the typed one
      {"devi", "দেবী", "দেবি"}, // counted neither: the spelling lists' i
      {"jangi", "জঙ্গি", "জঙ্গী"}, // a loan prints ি where the lists keep ী
      {"pulish", "পুলিশ", "পুলিস"},
      {"tor", "তোর", "তর"}, // chat's pronouns, counted as the polite one
      {"toke", "তোকে", "তকে"},
      // colloquial verb forms, which interface text hardly uses, and a typed final o
      {"porbo", "প\u09DCব", "পর্ব"}, // ড় as the engine writes it
      {"bolo", "বলো", "বল"},
      {"koro", "করো", "কর"},
      {"keno", "কেন", ""}, // the lists write it bare: কেনো is a slip
      {"koto", "কত", ""},
      {"tero", "তেরো", "তের"}, // uncounted both: the ো form of a number
      {"mamato", "মামাতো", ""},
      {"jeno", "যেন", ""},
      {"bol", "বল", ""},
      // English words as Bangla writers spell them
      {"mobile", "মোবাইল", ""},
      {"email", "ইমেইল", ""},
      {"doctor", "ডাক্তার", ""},
      {"university", "ইউনিভার্সিটি", ""},
      {"eid", "ঈদ", ""},
      {"puja", "পূজা", ""},
      {"police", "পুলিশ", ""},
      {"vote", "ভোট", "ভোটে"},
      // the spelling Bangla writers print, not one spelt from the English sounds
      {"minute", "মিনিট", ""},
      {"audio", "অডিও", ""},
      {"device", "ডিভাইস", ""},
      {"join", "জ\u09DFেন", ""},
      {"america", "আমেরিকা", ""},
      {"event", "ইভেন্ট", ""},
      {"power", "পাওয়ার", ""},
      {"remote", "রিমোট", ""},
      {"telephone", "টেলিফোন", ""},
      {"relief", "রিলিফ", ""},
      {"machine", "মেশিন", ""},
      {"design", "ডিজাইন", ""},
      {"reverse", "রিভার্স", ""},
      {"return", "রিটার্ন", ""},
      {"theatre", "থিয়েটার", ""},
      {"zebra", "জেব্রা", ""},
      // of the spellings of one sound, the one running text prints most; words that films seldom
      // say; a loanword listed only with its endings; a loanword over a word no text counts
      {"install", "ইনস্টল", ""},
      {"login", "লগইন", ""},
      {"browser", "ব্রাউজার", ""},
      {"desktop", "ডেস্কটপ", ""},
      {"click", "ক্লিক", ""},
      {"code", "কোড", ""},
      {"second", "সেকেন্ড", ""},
      {"like", "লাইক", ""},
      // Bangla words of chat typed without their vowels
      {"kmn", "কেমন", ""},
      {"tmr", "তোমার", ""},
      // names of places and people as Bangla writers spell them
      {"sylhet", "সিলেট", ""},
      {"comilla", "কুমিল্লা", ""},
      {"uttara", "উত্তরা", ""},
      {"sourav", "সৌরভ", ""},
      {"sumon", "সুমন", ""},
      // also where the letters spell a sound-alike of the name, which stays among the five
      {"rahim", "রহিম", "রাহিম"},
      // no English row takes the place of a Bangla word the letters spell
      {"mash", "মাস", ""},
      {"allah", "আল্লাহ", ""},
      // "a" typed for the inherent vowel, below the reading with আ where that is a word
      {"padma", "পদ্মা", ""},
      {"hartal", "হরতাল", ""},
      {"saptaho", "সপ্তাহ", ""},
      {"kal", "কাল", "কল"},
      // and above a reading with আ that no running text uses
      {"shanibar", "শনিবার", ""},
      {"paribar", "পরিবার", ""},
      // and a final "iya" as ীয়, where a word in use ends so
      {"jatiya", "জাতীয়", ""},
      {"kendriya", "কেন্দ্রীয়", ""},
      {"dwitiya", "দ্বিতীয়া", "দ্বিতীয়"},
      // a ma-phala typed by doubling the letter before it, চ্ছ as a doubled s
      {"atta", "আত্মা", ""},
      {"attiyo", "আত্মীয়", ""},
      {"jassi", "যাচ্ছি", ""},
      {"hosse", "হচ্ছে", ""},
      // d typed for ড় where the letters spell no word in use
      {"gadi", "গাড়ি", ""},
      // gy typed for জ্ঞ
      {"gyan", "জ্ঞান", ""},
      {"bigyan", "বিজ্ঞান", ""},
      // the vowel spoken before an s and a consonant, typed
      {"isteshon", "স্টেশন", ""},
      // a verb's intimate form, which interface text never uses
      {"asis", "আছিস", "আসিস"},
      // a plain stop typed for its aspirate, where the letters spell no word or few
      {"dormo", "ধর্ম", ""},
      {"hotat", "হটাত", "হঠাৎ"},
      {"khuda", "খোদা", "ক্ষুধা"},
      {"gum", "গুম", "ঘুম"},
      // a letter stretched for emphasis, read once; a word the letters spell stays first
      {"josss", "জোস", ""},
      {"valooo", "ভালো", ""},
      {"hmmm", "হুম", ""},
      {"naaa", "না", ""},
      {"ufff", "উফফফ", "উফ"},
      // a number typed alone
      {"9", "৯", "9️⃣"},
      {"1000", "১০০০", ""},
      {"5", "৫", "5️⃣"},
      {"0", "০", "0️⃣"},
      {"10", "১০", ""},
  };
  for (const auto &c : kCases) {
    const std::vector<std::string> shown = type_word(c.typed);
    ASSERT_FALSE(shown.empty()) << c.typed;
    EXPECT_EQ(shown.front(), c.first) << c.typed;
    if (!c.later.empty())
      EXPECT_TRUE(offers(shown, c.later, 5)) << c.typed << " leaves out " << c.later;
  }
}

} // namespace
} // namespace nuvak
