// What typing does about the input method framework's reports: its own default source after
// a restart is overruled, the user's choice switches typing off, and nothing is asked of a
// daemon that is not there.
#include "host/input_source.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tovk::host {
namespace {

using Action = InputSourceOwner::Action;

struct Case {
  const char *name;
  // on, off, registered, lost, selected, ours, other: the reports in order.
  std::vector<std::string> steps;
  std::vector<Action> want; // the action after each step (`none` for the ones with none)
  bool on_after;
};

Action run_step(InputSourceOwner &o, const std::string &step) {
  if (step == "on")
    return o.typing_on();
  if (step == "off")
    o.typing_off();
  else if (step == "registered")
    return o.registered();
  else if (step == "lost")
    o.lost();
  else if (step == "selected")
    o.selected();
  else if (step == "ours")
    return o.source_changed(true);
  else if (step == "other")
    return o.source_changed(false);
  return Action::none;
}

TEST(InputSourceOwner, FollowsTheFrameworkAndTheUser) {
  const Action n = Action::none, sel = Action::select, away = Action::switched_away;
  const std::vector<Case> cases = {
      {"user switches away once selected",
       {"registered", "on", "ours", "other"},
       {n, sel, n, away},
       false},
      {"the answer alone confirms (no change is reported for the source it had)",
       {"registered", "on", "selected", "other"},
       {n, sel, n, away},
       false},
      {"the daemon's default before ours is overruled",
       {"registered", "on", "other", "ours", "other"},
       {n, sel, sel, n, away},
       false},
      {"typing on before any daemon: selected once one registers",
       {"on", "registered", "ours"},
       {n, sel, n},
       true},
      {"restart: lost, then the new daemon's default is overruled",
       {"registered", "on", "ours", "lost", "other", "registered", "other", "ours"},
       {n, sel, n, n, n, sel, sel, n},
       true},
      {"typing off: changes of source are the user's business",
       {"registered", "on", "ours", "off", "other", "registered"},
       {n, sel, n, n, n, n},
       false},
      {"switched away, then on again: asks again, and the next switch counts once confirmed",
       {"registered", "on", "ours", "other", "on", "ours", "other"},
       {n, sel, n, away, sel, n, away},
       false},
  };
  for (const Case &c : cases) {
    InputSourceOwner o;
    ASSERT_EQ(c.steps.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(run_step(o, c.steps[i]), c.want[i])
          << c.name << ", step " << i << " " << c.steps[i];
    EXPECT_EQ(o.on(), c.on_after) << c.name;
  }
}

} // namespace
} // namespace tovk::host
