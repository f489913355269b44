// The key whose answer waits for the relay: passed by the relay before or while its answer
// waits, it goes through its own answer; a pass of another key, or one that comes after the
// answer, is not its own.
#include "host/held_key.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace tovk::host {
namespace {

using namespace std::chrono_literals;

TEST(HeldKey, APassBeforeTheWaitIsTheKeysOwn) {
  // The relay handed the word over and passed Enter while the decision was still being
  // made: the answer must not wait, nor let the Enter be forwarded.
  HeldKey held;
  held.mark(7, true);
  EXPECT_TRUE(held.pass(0));
  EXPECT_TRUE(held.wait([] { return false; }, 300ms));
  held.clear();

  held.mark(8, false);
  EXPECT_TRUE(held.pass(8));
  EXPECT_TRUE(held.wait([] { return false; }, 300ms));
}

TEST(HeldKey, OnlyTheMarkedKeyPasses) {
  const struct {
    std::uint32_t marked;
    bool enter;
    std::uint32_t passed;
    bool own;
  } cases[] = {
      {5, false, 5, true}, {5, false, 6, false}, {5, false, 0, false},
      {5, true, 0, true},  {5, true, 5, true},   {5, true, 4, false},
  };
  for (const auto &c : cases) {
    HeldKey held;
    held.mark(c.marked, c.enter);
    EXPECT_EQ(held.pass(c.passed), c.own) << c.marked << " " << c.passed;
  }
  HeldKey answered;
  answered.mark(3, true);
  answered.clear();
  EXPECT_FALSE(answered.pass(3)) << "a pass after the answer goes the forwarded way";
  EXPECT_FALSE(answered.pass(0));
}

TEST(HeldKey, TheWaitEndsWithThePassTheRelayIdleOrItsLimit) {
  {
    HeldKey held;
    held.mark(1, false);
    std::thread relay([&] {
      std::this_thread::sleep_for(30ms);
      held.pass(1);
    });
    EXPECT_TRUE(held.wait([] { return true; }, 2000ms));
    relay.join();
  }
  {
    // The relay finished without passing the key (it swallowed it): not passed, no wait.
    HeldKey held;
    held.mark(1, false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(held.wait([] { return false; }, 2000ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
  }
  {
    HeldKey held;
    held.mark(1, false);
    EXPECT_FALSE(held.wait([] { return true; }, 20ms));
  }
}

} // namespace
} // namespace tovk::host
