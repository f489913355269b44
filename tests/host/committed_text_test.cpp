// What a client's reports of its text say about the engine's commits: reports that show the
// commits applied (in order, in a window that may start later) are explained; a key the
// application applied itself (a line break, a deleted letter, a cleared field) is not.
#include "host/committed_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf8.h"

namespace tovk::host {
namespace {

struct Step {
  enum Kind { commit, report } kind;
  const char *text;
  bool explained = false; // for a report
};

struct Case {
  const char *name;
  std::vector<Step> steps;
};

TEST(CommittedText, TellsTheApplicationsOwnChangesFromTheEnginesCommits) {
  const std::vector<Case> cases = {
      {"a commit applied, then the line break the application added",
       {{Step::report, "আমি তোমাকে "},
        {Step::commit, "ভালবাসি"},
        {Step::report, "আমি তোমাকে ", true},
        {Step::report, "আমি তোমাকে ভালবাসি", true},
        {Step::report, "আমি তোমাকে ভালবাসি\n", false}}},
      // The word committed with its full stop before the Enter that followed came with no
      // commit of its own: its report is still the engine's.
      {"a commit reported only after the next key",
       {{Step::report, "আমার বয়স 25 "},
        {Step::commit, "বছর."},
        {Step::report, "আমার বয়স 25 বছর.", true},
        {Step::report, "25 বছর.\n", false}}},
      {"two commits in flight, reported one at a time",
       {{Step::report, "কেমন "},
        {Step::commit, "আমি,"},
        {Step::commit, " "},
        {Step::report, "কেমন আমি,", true},
        {Step::report, "কেমন আমি, ", true},
        {Step::report, "কেমন আমি, ", true}}},
      {"the report's window starts later as the caret moves on",
       {{Step::report, "এক দুই তিন "},
        {Step::commit, "চার"},
        {Step::report, "দুই তিন চার", true}}},
      {"a window that shows less than the commit is not the commit",
       {{Step::report, "এক "}, {Step::commit, "দুই তিন"}, {Step::report, "তিন", false}}},
      {"the application deleted a letter",
       {{Step::report, "আমি "}, {Step::report, "আমি", false}}},
      {"the application cleared the field after Enter",
       {{Step::report, "কাজ "}, {Step::commit, "করবো"}, {Step::report, "", false}}},
      {"the commit's text landed elsewhere",
       {{Step::report, "ab"}, {Step::commit, "c"}, {Step::report, "zc", false}}},
      {"a change the commits do not explain starts afresh",
       {{Step::report, "ab"},
        {Step::commit, "c"},
        {Step::report, "x", false},
        {Step::report, "x", true},
        {Step::commit, "y"},
        {Step::report, "xy", true}}},
  };
  for (const Case &c : cases) {
    CommittedText text;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step &s = c.steps[i];
      if (s.kind == Step::commit) {
        text.committed(utf8::to_utf32(s.text));
        continue;
      }
      const bool first = !text.known();
      const bool explained = text.reported(utf8::to_utf32(s.text));
      // The first report is the baseline: nothing before it to explain it by.
      EXPECT_EQ(explained, first ? false : s.explained) << c.name << ", step " << i;
    }
  }
}

TEST(CommittedText, KnowsNothingBeforeAReportOrAfterForgetting) {
  CommittedText text;
  text.committed(U"আমি"); // nothing to compare with yet: not kept
  EXPECT_FALSE(text.known());
  EXPECT_FALSE(text.reported(U"আমি"));
  EXPECT_TRUE(text.known());
  text.committed(U" তুমি");
  text.forget();
  EXPECT_FALSE(text.known());
  EXPECT_FALSE(text.reported(U"আমি তুমি"));
}

TEST(CommittedText, AClientThatStopsReportingIsForgotten) {
  CommittedText text;
  text.reported(U"");
  for (int i = 0; i < 64; ++i)
    text.committed(U"ক");
  EXPECT_TRUE(text.known());
  text.committed(U"ক");
  EXPECT_FALSE(text.known());
}

} // namespace
} // namespace tovk::host
