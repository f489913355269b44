// Text and keys for a client that queues keys handed back to it: what comes after such a key
// reaches the client only once its text shows the key took effect, however long that takes,
// in the order it came; nothing waits behind a key that may leave no sign, and nothing is
// lost or sent twice.
#include "host/held_output.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace tovk::host {
namespace {

using Held = HeldOutput<char>;
using Got = std::vector<std::string>;

ReportedText text(const char *before, const char *after = "", bool multiline = true) {
  std::u32string t = utf8::to_utf32(before);
  const std::size_t cursor = t.size();
  t += utf8::to_utf32(after);
  return ReportedText{t, cursor, cursor, multiline};
}

// What the client got, in order: "t:TEXT" for text, "k:C" for a key.
struct Client {
  std::vector<std::string> got;
  Held held{{[this](const std::u32string &t) { got.push_back("t:" + utf8::to_utf8(t)); },
             [this](const char &k) { got.push_back(std::string("k:") + k); },
             [this] { got.push_back("settled"); }}};

  void report(const char *before, const char *after = "") { held.reported(text(before, after)); }
  std::vector<std::string> take() { return std::exchange(got, {}); }
};

TEST(HeldOutput, WhichKeysSurelyLeaveASign) {
  struct Case {
    const char *name;
    KeyEdit edit;
    ReportedText last;
    const char *since;
    bool sign;
  };
  auto selected = [](const char *t, std::size_t cursor, std::size_t anchor) {
    ReportedText r = text(t);
    r.cursor = cursor;
    r.anchor = anchor;
    return r;
  };
  const Case cases[] = {
      {"return after text", KeyEdit::NewLine, text("আমি"), "", true},
      {"return after text just sent", KeyEdit::NewLine, text(""), "তুমি", true},
      {"return at a line's start", KeyEdit::NewLine, text("", "আমি"), "", false},
      {"return after an indent only", KeyEdit::NewLine, text("  \t"), "", false},
      {"return in a field of one line", KeyEdit::NewLine, text("আমি", "", false), "", false},
      {"return where the report holds lines", KeyEdit::NewLine, text("এক\nদুই", "", false), "",
       true},
      {"backspace after text", KeyEdit::EraseBack, text("a"), "", true},
      {"backspace at the start", KeyEdit::EraseBack, text("", "abc"), "", false},
      {"backspace after text just sent", KeyEdit::EraseBack, text(""), "a", true},
      {"backspace over a selection before", KeyEdit::EraseBack, selected("abc", 3, 1), "", true},
      {"backspace over a selection after", KeyEdit::EraseBack, selected("abc", 1, 3), "", false},
      {"left after text", KeyEdit::MoveBack, text("ab", "c"), "", true},
      {"left at the start", KeyEdit::MoveBack, text(""), "", false},
      {"left with a selection after", KeyEdit::MoveBack, selected("abc", 0, 2), "", false},
      {"another key", KeyEdit::Other, text("আমি"), "তুমি", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(leaves_sign(c.edit, c.last, utf8::to_utf32(c.since)), c.sign) << c.name;
}

TEST(HeldOutput, TextAfterAQueuedKeyWaitsForTheKeysSign) {
  Client c;
  c.report("এক ");
  // The word goes with the Return that ended it; the Return is forwarded behind it.
  c.held.commit(U"দুই");
  c.held.forward('R', KeyEdit::NewLine, true);
  EXPECT_EQ(c.take(), (Got{"t:দুই", "k:R"}));
  EXPECT_TRUE(c.held.holding());
  // The next word's keys were already queued: its text waits, with no limit in time.
  c.held.commit(U"তিন");
  c.held.commit(U" ");
  EXPECT_EQ(c.take(), Got{});
  // The client applied the word: explained by the commit, so not yet the Return.
  c.report("এক দুই");
  EXPECT_EQ(c.take(), Got{});
  EXPECT_TRUE(c.held.holding());
  // A new line: the Return took effect.
  c.report("");
  EXPECT_EQ(c.take(), (Got{"t:তিন ", "settled"}));
  EXPECT_FALSE(c.held.holding());
}

TEST(HeldOutput, KeysHandedOverMeanwhileWaitInLineAndHoldInTurn) {
  Client c;
  c.report("এক");
  c.held.handed(KeyEdit::NewLine); // a Return answered "not handled"
  ASSERT_TRUE(c.held.holding());
  c.held.commit(U"আমি");
  c.held.forward('R', KeyEdit::NewLine, true); // a second Return
  c.held.commit(U"তুমি");
  c.held.forward('s', KeyEdit::Other, true); // Control+S: leaves no sign
  c.held.commit(U"সে");
  EXPECT_EQ(c.take(), Got{});
  c.report(""); // the first Return's new line
  // The second Return follows the text sent just before it, so it surely shows too.
  EXPECT_EQ(c.take(), (Got{"t:আমি", "k:R"}));
  EXPECT_TRUE(c.held.holding());
  c.report("আমি");
  EXPECT_EQ(c.take(), Got{});
  c.report("");
  // A key that may leave no sign does not hold what follows it.
  EXPECT_EQ(c.take(), (Got{"t:তুমি", "k:s", "t:সে", "settled"}));
  EXPECT_FALSE(c.held.holding());
}

TEST(HeldOutput, NothingWaitsBehindAKeyThatMayLeaveNoSign) {
  struct Case {
    const char *name;
    bool reports;
    const char *before;
    KeyEdit edit;
  };
  const Case cases[] = {
      {"a client that does not report its text", false, "আমি", KeyEdit::NewLine},
      {"return at the start of a line", true, "", KeyEdit::NewLine},
      {"backspace at the start", true, "", KeyEdit::EraseBack},
      {"home", true, "আমি", KeyEdit::Other},
  };
  for (const Case &k : cases) {
    Client c;
    if (k.reports)
      c.report(k.before, "x");
    c.held.handed(k.edit);
    c.held.forward('R', k.edit, true);
    c.held.commit(U"আমি");
    EXPECT_EQ(c.take(), (Got{"k:R", "t:আমি"})) << k.name;
    EXPECT_FALSE(c.held.holding()) << k.name;
  }
}

TEST(HeldOutput, ForgettingTheClientSendsEverythingInOrder) {
  Client c;
  c.report("এক");
  c.held.handed(KeyEdit::EraseBack);
  c.held.commit(U"আমি");
  c.held.forward('R', KeyEdit::NewLine, true);
  c.held.commit(U"তুমি");
  c.held.forget();
  EXPECT_EQ(c.take(), (Got{"t:আমি", "k:R", "t:তুমি", "settled"}));
  // Its text is not followed any more: nothing waits until it reports again.
  c.held.handed(KeyEdit::EraseBack);
  c.held.commit(U"সে");
  EXPECT_EQ(c.take(), Got{"t:সে"});
  c.report("সে");
  c.held.handed(KeyEdit::EraseBack);
  EXPECT_TRUE(c.held.holding());
}

// The browser reports no text, only its caret: a Return it takes moves the caret off the
// line (or back to the line's start, where the field empties on Return).
TEST(HeldOutput, AReturnSeenOnlyByTheCaretHoldsWhatFollowsUntilTheCaretShowsIt) {
  Client c;
  c.held.caret(CaretPlace{109, 90});
  c.held.commit(U"ভালবাসি");
  c.held.forward('R', KeyEdit::NewLine, true);
  EXPECT_EQ(c.take(), (Got{"t:ভালবাসি", "k:R"}));
  ASSERT_TRUE(c.held.holding());
  EXPECT_NE(c.held.caret_wait(), 0u);
  c.held.commit(U"আমার ");
  // The word sent before the Return moves the caret along the line: not the Return yet.
  c.held.caret(CaretPlace{156, 90});
  EXPECT_EQ(c.take(), Got{});
  c.held.caret(CaretPlace{21, 107});
  EXPECT_EQ(c.take(), (Got{"t:আমার ", "settled"}));
  EXPECT_EQ(c.held.caret_wait(), 0u);

  struct Case {
    const char *name;
    CaretPlace to;
    bool shown;
  };
  const Case cases[] = {
      {"down a line", {21, 124}, true},        {"up a line (a field that shrinks)", {21, 90}, true},
      {"back along the line", {8, 107}, true}, {"forward along the line", {60, 107}, false},
      {"where it was", {21, 107}, false},
  };
  for (const Case &k : cases) {
    Client d;
    d.held.caret(CaretPlace{21, 107});
    d.held.handed(KeyEdit::NewLine);
    d.held.commit(U"তুমি");
    d.held.caret(k.to);
    EXPECT_EQ(d.held.holding(), !k.shown) << k.name;
    // The owner's bound ends a wait the caret never shows, and only such a wait.
    d.held.give_up();
    EXPECT_EQ(d.take(), (Got{"t:তুমি", "settled"})) << k.name;
  }

  Client e; // reports its text: the bound has no say
  e.held.caret(CaretPlace{21, 107});
  e.report("এক");
  e.held.handed(KeyEdit::NewLine);
  e.held.commit(U"দুই");
  EXPECT_EQ(e.held.caret_wait(), 0u);
  e.held.give_up();
  EXPECT_TRUE(e.held.holding());
  EXPECT_EQ(e.take(), Got{});
}

} // namespace
} // namespace tovk::host
