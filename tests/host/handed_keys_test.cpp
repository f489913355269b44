// Which resets of the application are a handed-back key's own: each key that resets the
// engine as it takes effect owns one reset, within a limit, until the application's text
// shows the key took effect; a key that resets nothing owns none.
#include "host/handed_keys.h"

#include <vector>

#include <gtest/gtest.h>

namespace tovk::host {
namespace {

using namespace std::chrono_literals;

struct Step {
  enum Kind { key, reset, effect } kind;
  int at_ms;
  bool resets_or_keys; // key: it resets the engine; reset: expected to be a key's own
};

TEST(HandedKeys, EachKeyOwnsItsOwnReset) {
  const struct {
    const char *name;
    std::vector<Step> steps;
  } cases[] = {
      {"one key, its reset", {{Step::key, 0, true}, {Step::reset, 50, true}}},
      // Enter, Enter, a letter in one lag: the second Enter's reset comes after the next
      // word's first letter is shown, and is still a key's.
      {"two keys in one lag, two resets",
       {{Step::key, 0, true},
        {Step::key, 20, true},
        {Step::reset, 300, true},
        {Step::reset, 400, true},
        {Step::reset, 500, false}}},
      // Control+S, Escape, a function key: a click soon after is the user's.
      {"a key that resets nothing, then a click",
       {{Step::key, 0, false}, {Step::reset, 900, false}}},
      {"a reset past the limit is the user's",
       {{Step::key, 0, true}, {Step::reset, 2000, false}, {Step::reset, 2100, false}}},
      {"an old mark runs out, a newer one stays",
       {{Step::key, 0, true},
        {Step::key, 1500, true},
        {Step::reset, 2500, true},
        {Step::reset, 2600, false}}},
      // Qt and the browser reset on no Return: the text shows it took effect, and a click
      // soon after is the user's.
      {"a key that took effect without a reset, then a click",
       {{Step::key, 0, true},
        {Step::key, 20, true},
        {Step::effect, 100, false},
        {Step::effect, 120, false},
        {Step::reset, 500, false}}},
      // A GTK text view resets before it applies the key, and its text can be reported
      // between the two keys' resets.
      {"a report between two keys' resets",
       {{Step::key, 0, true},
        {Step::key, 20, true},
        {Step::reset, 300, true},
        {Step::effect, 320, false},
        {Step::reset, 400, true},
        {Step::effect, 420, false},
        {Step::reset, 500, false}}},
      {"the text shows the first of two keys, the second's reset is still to come",
       {{Step::key, 0, true},
        {Step::key, 20, true},
        {Step::effect, 100, false},
        {Step::reset, 300, true},
        {Step::reset, 400, false}}},
  };
  for (const auto &c : cases) {
    HandedKeys keys;
    const auto start = HandedKeys::Clock::time_point{} + 1h;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step &s = c.steps[i];
      const auto now = start + std::chrono::milliseconds(s.at_ms);
      if (s.kind == Step::key)
        keys.handed(s.resets_or_keys, now);
      else if (s.kind == Step::effect)
        keys.took_effect();
      else
        EXPECT_EQ(keys.reset_is_keys(now), s.resets_or_keys) << c.name << ", step " << i;
    }
  }
}

TEST(HandedKeys, AnotherApplicationTakesNoMarkAlong) {
  HandedKeys keys;
  const auto now = HandedKeys::Clock::now();
  keys.handed(true, now);
  keys.clear();
  EXPECT_FALSE(keys.reset_is_keys(now + 10ms));
}

} // namespace
} // namespace tovk::host
