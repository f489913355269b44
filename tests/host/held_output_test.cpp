// Text and keys for a client that queues keys handed back to it: what comes after such a key
// reaches the client only once its text shows the key took effect (or a while has passed),
// in the order it came, and nothing is lost or sent twice.
#include "host/held_output.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace tovk::host {
namespace {

using namespace std::chrono_literals;
using Held = HeldOutput<char>;

// What the client got, in order: "t:TEXT" for text, "k:C" for a key.
struct Client {
  std::vector<std::string> got;
  Held held{{[this](const std::u32string &t) { got.push_back("t:" + utf8::to_utf8(t)); },
             [this](const char &k) { got.push_back(std::string("k:") + k); }}};
  Held::Clock::time_point t0 = Held::Clock::now();

  void report(const char *before, std::chrono::milliseconds at = 0ms) {
    held.reported(utf8::to_utf32(before), t0 + at);
  }
  std::vector<std::string> take() { return std::exchange(got, {}); }
};

using Got = std::vector<std::string>;

TEST(HeldOutput, TextAfterAQueuedKeyWaitsForTheKeysSign) {
  Client c;
  c.report("এক ");
  // The word goes with the Return that ended it; the Return is forwarded behind it.
  c.held.commit(U"দুই");
  c.held.forward('R', true, c.t0);
  EXPECT_EQ(c.take(), (Got{"t:দুই", "k:R"}));
  EXPECT_TRUE(c.held.holding());
  // The next word's keys were already queued: its text waits.
  c.held.commit(U"তিন ");
  EXPECT_EQ(c.take(), Got{});
  // The client applied the word: explained by the commit, so not yet the Return.
  c.report("এক দুই", 5ms);
  EXPECT_EQ(c.take(), Got{});
  // A new line: the Return took effect.
  c.report("", 6ms);
  EXPECT_EQ(c.take(), Got{"t:তিন "});
  EXPECT_FALSE(c.held.holding());
  EXPECT_FALSE(c.held.deadline());
}

TEST(HeldOutput, KeysHandedOverMeanwhileWaitInLine) {
  Client c;
  c.report("এক");
  c.held.handed(c.t0); // a Return answered "not handled"
  c.held.commit(U"আমি");
  c.held.forward('R', true, c.t0 + 1ms); // a second Return
  c.held.commit(U"তুমি");
  c.held.forward('s', false, c.t0 + 2ms); // Control+S: leaves no sign
  c.held.commit(U"সে");
  EXPECT_EQ(c.take(), Got{});
  c.report("", 3ms); // the first Return's new line
  EXPECT_EQ(c.take(), (Got{"t:আমি", "k:R"}));
  EXPECT_TRUE(c.held.holding());
  c.report("আমি", 4ms);
  EXPECT_EQ(c.take(), Got{});
  c.report("", 5ms);
  // A key that leaves no sign does not hold what follows it.
  EXPECT_EQ(c.take(), (Got{"t:তুমি", "k:s", "t:সে"}));
  EXPECT_FALSE(c.held.holding());
}

TEST(HeldOutput, NothingWaitsForAClientThatDoesNotReportItsText) {
  Client c;
  c.held.handed(c.t0);
  c.held.forward('R', true, c.t0);
  c.held.commit(U"আমি");
  EXPECT_EQ(c.take(), (Got{"k:R", "t:আমি"}));
  EXPECT_FALSE(c.held.holding());
}

TEST(HeldOutput, WaitsNoLongerThanTheClientsQuietOrTheLimit) {
  Client c;
  c.report("");
  c.held.handed(c.t0);
  c.held.commit(U"আমি");
  ASSERT_TRUE(c.held.deadline());
  EXPECT_EQ(*c.held.deadline(), c.t0 + Held::kQuiet);
  c.held.expire(c.t0 + Held::kQuiet - 1ms);
  EXPECT_EQ(c.take(), Got{});
  // Keys still coming from the client put it off, up to the limit.
  for (auto at = 500ms; at < Held::kAtMost; at += 500ms)
    c.held.key_came(c.t0 + at);
  EXPECT_EQ(*c.held.deadline(), c.t0 + Held::kAtMost);
  c.held.expire(c.t0 + Held::kAtMost);
  EXPECT_EQ(c.take(), Got{"t:আমি"});
  EXPECT_FALSE(c.held.deadline());
}

TEST(HeldOutput, ForgettingTheClientSendsEverythingInOrder) {
  Client c;
  c.report("");
  c.held.handed(c.t0);
  c.held.commit(U"আমি");
  c.held.forward('R', true, c.t0);
  c.held.commit(U"তুমি");
  c.held.forget();
  EXPECT_EQ(c.take(), (Got{"t:আমি", "k:R", "t:তুমি"}));
  // Its text is not followed any more: nothing waits until it reports again.
  c.held.handed(c.t0 + 1ms);
  c.held.commit(U"সে");
  EXPECT_EQ(c.take(), Got{"t:সে"});
}

} // namespace
} // namespace tovk::host
