// The word being typed: edited as shown, taken once when it ends, and, when the application
// may have taken it in itself, committed only where its text shows it does not hold it.
#include "host/pending_word.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace tovk::host {
namespace {

std::u32string u(const char *s) {
  return utf8::to_utf32(s);
}

TEST(PendingWord, EditsNeverEraseMoreThanTheWordHolds) {
  PendingWord word;
  word.edit(0, u("আম"), std::nullopt);
  word.edit(1, u("মি"), std::nullopt);
  EXPECT_EQ(word.text(), u("আমি"));
  word.edit(9, u("এ"), std::nullopt);
  EXPECT_EQ(word.text(), u("এ"));
  EXPECT_EQ(word.take(), u("এ"));
  EXPECT_TRUE(word.empty());
  EXPECT_TRUE(word.take().empty()); // taken once
}

TEST(PendingWord, AWordInDoubtIsCommittedOnlyWhereTheApplicationDoesNotHoldIt) {
  const struct {
    const char *name;
    std::optional<const char *> text_at_edit;
    const char *reported;
    const char *commit;
  } cases[] = {
      // GTK drops the preedit at a reset, or the daemon went away with it.
      {"the application dropped it", "আমি ", "আমি ", "ভালবাসি"},
      // Qt commits its preedit as it resets.
      {"the application committed it itself", "আমি ", "আমি ভালবাসি", ""},
      {"the same letters already in the text are not the word", "ভালবাসি ", "ভালবাসি ", "ভালবাসি"},
      {"no text known before, the word in the report", std::nullopt, "আমি ভালবাসি", ""},
      {"no text known before, the word not in the report", std::nullopt, "আমি ", "ভালবাসি"},
  };
  for (const auto &c : cases) {
    PendingWord word;
    std::optional<std::u32string> before;
    if (c.text_at_edit)
      before = u(*c.text_at_edit);
    word.edit(0, u("ভাল"), before);
    word.edit(0, u("বাসি"), before);
    word.doubt();
    EXPECT_TRUE(word.in_doubt()) << c.name;
    EXPECT_TRUE(word.empty()) << c.name; // the next word starts afresh meanwhile
    EXPECT_EQ(word.resolve(u(c.reported)), u(c.commit)) << c.name;
    EXPECT_FALSE(word.in_doubt()) << c.name;
    EXPECT_TRUE(word.resolve(u(c.reported)).empty()) << c.name; // settled once
  }
}

// Keys handed back before the word (two Returns into an application that lagged) take
// effect after its letters were shown: the text reported meanwhile is the one the word is
// measured against. Qt reports only the caret's paragraph, which a Return starts anew.
TEST(PendingWord, ATextReportedWhileTheWordIsShownIsTheTextWithoutIt) {
  const struct {
    const char *name;
    const char *text_at_edit;
    std::vector<const char *> reported_while_shown;
    const char *reported;
    const char *commit;
  } cases[] = {
      {"a new paragraph, the application committed it itself", "আমি ভালবাসি", {""}, "তুমি", ""},
      {"a new paragraph, the application dropped it", "আমি ভালবাসি", {""}, "", "তুমি"},
      // Qt reports its text with the word committed before it asks for the reset.
      {"a report holding the word already", "", {"", "তুমি"}, "তুমি", ""},
      {"the same line, dropped", "আমি ", {"আমি ভালবাসি "}, "আমি ভালবাসি ", "তুমি"},
  };
  for (const auto &c : cases) {
    PendingWord word;
    word.edit(0, u("তু"), u(c.text_at_edit));
    word.edit(0, u("মি"), u(c.text_at_edit));
    for (const char *r : c.reported_while_shown)
      word.client_text(u(r));
    word.doubt();
    EXPECT_EQ(word.resolve(u(c.reported)), u(c.commit)) << c.name;
  }
}

TEST(PendingWord, AWordInDoubtWithNoReportIsCommittedOnce) {
  PendingWord word;
  word.edit(0, u("তুমি"), u(""));
  word.doubt();
  EXPECT_EQ(word.give_up(), u("তুমি"));
  EXPECT_TRUE(word.give_up().empty());
  word.edit(0, u("তুমি"), u(""));
  word.doubt();
  word.lost_with_daemon(); // the daemon went away meanwhile: it waits for the next one
  EXPECT_TRUE(word.in_doubt());
  EXPECT_EQ(word.give_up(), u("তুমি"));
}

TEST(PendingWord, AWordWhoseApplicationLostTheFocusGoesOnlyIntoTheSameText) {
  const struct {
    const char *name;
    const char *reported;
    const char *commit;
  } cases[] = {
      {"the same text, without the word", "আমি ", "ভালবাসি"},
      {"the application kept it", "আমি ভালবাসি", ""},
      {"another field's text", "hello", ""},
  };
  for (const auto &c : cases) {
    PendingWord word;
    word.edit(0, u("ভালবাসি"), u("আমি "));
    word.doubt(true);
    EXPECT_TRUE(word.focus_left()) << c.name;
    EXPECT_EQ(word.resolve(u(c.reported)), u(c.commit)) << c.name;
  }
  PendingWord word;
  word.edit(0, u("ভালবাসি"), u("আমি "));
  word.doubt(true);
  EXPECT_TRUE(word.give_up().empty()); // no report: nowhere known to put it
  // The focus came back to the word's application and no report came, as its text did not
  // change from the last one: that text settles it.
  for (const auto &c : cases) {
    word.edit(0, u("ভালবাসি"), u("আমি "));
    word.doubt(true);
    EXPECT_EQ(word.give_up(u(c.reported)), u(c.commit)) << c.name << ", unchanged";
  }
}

// The daemon hands a commit that reaches it after the application's focus out to its own
// stand-in: a commit the application had not shown yet when its focus left is settled by
// its text when the focus comes back, never twice.
TEST(PendingWord, ACommitNotShownWhenTheFocusLeftIsSettledByTheSameText) {
  const struct {
    const char *name;
    const char *reported;
    const char *commit;
  } cases[] = {
      {"it went nowhere", "আমি ", "ভালবাসি "},
      {"it arrived", "আমি ভালবাসি ", ""},
      {"another field's text", "hello", ""},
  };
  for (const auto &c : cases) {
    PendingWord word;
    word.edit(0, u("ভালবাসি"), u("আমি "));
    word.went_out(word.take() + U" ");
    EXPECT_TRUE(word.unconfirmed()) << c.name;
    word.doubt(true);
    EXPECT_TRUE(word.in_doubt()) << c.name;
    EXPECT_EQ(word.resolve(u(c.reported)), u(c.commit)) << c.name;
    EXPECT_FALSE(word.in_doubt()) << c.name;
  }
}

TEST(PendingWord, ACommitShownOrUntraceableIsNotPutInDoubt) {
  PendingWord word;
  word.edit(0, u("ভালবাসি"), u("আমি "));
  word.went_out(word.take());
  word.confirm(u("আমি ")); // a report from before it arrived
  EXPECT_TRUE(word.unconfirmed());
  word.confirm(u("আমি ভালবাসি"));
  EXPECT_FALSE(word.unconfirmed());
  word.doubt(true);
  EXPECT_FALSE(word.in_doubt());
  // A word typed where no text is reported (a terminal) after one in an editor is never
  // measured against the editor's text.
  word.edit(0, u("তুমি"), std::nullopt);
  word.went_out(word.take());
  EXPECT_FALSE(word.unconfirmed());
  word.doubt(true);
  EXPECT_FALSE(word.in_doubt());
}

// A daemon going down takes the focus from the client first, and its client drops the word
// with it: the word goes to the next client, also where another's text was reported between.
TEST(PendingWord, AWordTheDaemonTookTheFocusFromGoesToTheNextClient) {
  PendingWord word;
  word.edit(0, u("ভালবাসি"), u("আমি "));
  word.doubt(true);
  EXPECT_TRUE(word.resolve(u("another field")).empty());
  word.lost_with_daemon();
  EXPECT_TRUE(word.in_doubt());
  EXPECT_EQ(word.give_up(), u("ভালবাসি"));
  // Once it went into the same text, the daemon going away later does not give it again.
  word.edit(0, u("ভালবাসি"), u("আমি "));
  word.doubt(true);
  EXPECT_EQ(word.resolve(u("আমি ")), u("ভালবাসি"));
  word.lost_with_daemon();
  EXPECT_FALSE(word.in_doubt());
}

// After a daemon restart the new daemon focuses its own stand-in first, before any
// application has reconnected: the word lost with the old one waits for its own kind of
// client.
TEST(PendingWord, AWordLostWithTheDaemonGoesOnlyToItsOwnKindOfClient) {
  const struct {
    const char *typed_in;
    const char *focus;
    bool named;
    bool goes;
  } cases[] = {
      {"QIBusInputContext", "fake", true, false},
      {"", "fake", true, false},
      {"xim", "", true, false}, // the engine handed over unnamed: the stand-in
      {"xim", "gtk3-im:tovk", true, false},
      {"gtk3-im:mousepad", "gtk3-im:mousepad", true, true},
      {"xim", "xim", true, true},
      {"", "xim", true, true},               // not known where it was typed: the first application
      {"gtk3-im:mousepad", "", false, true}, // a daemon that names no client: the first
  };
  for (const auto &c : cases)
    EXPECT_EQ(lost_word_goes_to(c.typed_in, c.focus, c.named), c.goes)
        << c.typed_in << " -> " << c.focus;
}

} // namespace
} // namespace tovk::host
