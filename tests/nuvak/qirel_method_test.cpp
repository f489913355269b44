#include "nuvak/qirel_method.h"

#include <gtest/gtest.h>

#include "fixtures/key_codes.h"

namespace nuvak {
namespace {

using fixture::code_of;

class QirelTypingTest : public ::testing::Test {
protected:
  CandidateList type(std::string_view keys) {
    CandidateList last = CandidateList::empty();
    for (char c : keys)
      last = method->press_key(code_of(c), 0, 0, tables, config);
    return last;
  }
  std::unique_ptr<InputMethod> method = create_qirel_typing();
  EngineTables tables;
  EngineConfig config;
};

TEST_F(QirelTypingTest, EveryKeyTranscribesTheWholeInput) {
  EXPECT_EQ(type("ban"), CandidateList::one("বান", false));
  EXPECT_EQ(type("gla"), CandidateList::one("বাংলা", false));
  config.ansi_output = true;
  EXPECT_EQ(type("K"), CandidateList::one("বাংলাK", true));
}

TEST_F(QirelTypingTest, AnUnknownKeyCodeIsRefusedWithoutChange) {
  type("ban");
  set_unknown_key_check(false);
  EXPECT_EQ(method->press_key(14, 0, 0, tables, config), CandidateList::one("বান", false));
  set_unknown_key_check(true);
  EXPECT_EQ(type("gla"), CandidateList::one("বাংলা", false));
}

TEST_F(QirelTypingTest, Backspace) {
  type("ami");
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::one("আম", false));
  EXPECT_EQ(method->press_backspace(true, tables, config), CandidateList::empty());
  EXPECT_FALSE(method->has_pending_input());
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::empty());
  type("a");
  config.ansi_output = true;
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::empty())
      << "emptied input answers an empty One without ansi";
}

TEST_F(QirelTypingTest, InputThatWritesNothingShowsItself) {
  // An empty answer says nothing is pending; a lone separator is pending all the same.
  EXPECT_EQ(type(";"), CandidateList::one(";", false));
  EXPECT_TRUE(method->has_pending_input());
  EXPECT_EQ(type("k"), CandidateList::one("ক", false));
  config.ansi_output = true;
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::one(";", true));
  EXPECT_EQ(method->press_backspace(false, tables, config), CandidateList::empty());
  EXPECT_FALSE(method->has_pending_input());
}

TEST_F(QirelTypingTest, ResetAndChooseForgetTheInput) {
  type("k");
  method->reset_input();
  EXPECT_EQ(type("a"), CandidateList::one("আ", false));
  method->choose_candidate(7, config);
  EXPECT_FALSE(method->has_pending_input());
}

} // namespace
} // namespace nuvak
