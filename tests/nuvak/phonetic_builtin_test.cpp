// The phonetic engine over the built-in data: common words reach the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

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
    dir_ =
        new fs::path(fs::temp_directory_path() / ("nuvak_builtin_" + std::to_string(tovk::os::process_id())));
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

} // namespace
} // namespace nuvak
