// Switching typing on and off, the hook's decision for each key and the events it sends,
// and the commands that reach the key buffer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fakes.h"
#include "fakes/command_call.h"
#include "global_phonetic/typing.h"

namespace tovk::global_phonetic {
namespace {

using Answer = fakes::CommandResult;

// A row of system-wide typing's commands, acting on `typing`.
Answer call_typing(PhoneticTyping &typing, std::string_view name,
                   nlohmann::json args = nlohmann::json::object()) {
  fakes::CommandScope scope;
  scope.services.typing = &typing;
  return scope.call(name, std::move(args));
}

using namespace std::chrono_literals;
using host::HookKey;
using host::HookKeyPress;
using host::HookVerdict;
using testing::CountingHook;
using testing::HookCounter;
using testing::RecordingInjector;

HookKeyPress letter(char c, bool shift = false) {
  return {HookKey::letter, c, shift, false};
}
HookKeyPress digit(char c, bool shift = false) {
  return {HookKey::digit, c, shift, false};
}
HookKeyPress key(HookKey k) {
  return {k, 0, false, false};
}

// Typing with a fake hook and a relay body that only collects the events.
class TypingFixture : public ::testing::Test {
protected:
  TypingServices services(bool hook_fails = false) {
    TypingServices s;
    s.make_hook = [this, hook_fails](host::TypingHookHandlers handlers)
        -> std::expected<std::unique_ptr<host::TypingHook>, std::string> {
      if (hook_fails)
        return std::unexpected(std::string("no hook for you"));
      handlers_ = std::move(handlers);
      return std::make_unique<CountingHook>(hooks_);
    };
    s.make_injector = []() -> std::expected<std::unique_ptr<host::KeystrokeInjector>, std::string> {
      return std::make_unique<RecordingInjector>();
    };
    s.relay_loop = [this](EventChannel &channel) {
      ++relays_started_;
      while (auto e = channel.receive()) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(*e));
        channel.finished(1);
      }
      ++relays_ended_;
    };
    return s;
  }

  // The events received so far, once the relay has caught up with `count` of them.
  std::vector<PhoneticEvent> events(std::size_t count) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (events_.size() >= count)
          return std::exchange(events_, {});
      }
      std::this_thread::sleep_for(2ms);
    }
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

  // The relay ends before the events it writes to go.
  void TearDown() override { typing_.shutdown(); }

  PhoneticTyping typing_;
  HookCounter hooks_;
  host::TypingHookHandlers handlers_;
  std::atomic<int> relays_started_{0};
  std::atomic<int> relays_ended_{0};
  std::mutex mutex_;
  std::vector<PhoneticEvent> events_;
};

TEST_F(TypingFixture, StartNeedsTheServicesAndIsIdempotent) {
  EXPECT_EQ(typing_.start().error(), kNotInitialised);
  EXPECT_FALSE(typing_.active());
  typing_.init(services());
  ASSERT_TRUE(typing_.start());
  ASSERT_TRUE(typing_.start());
  EXPECT_TRUE(typing_.active());
  EXPECT_EQ(hooks_.installs, 1);
  typing_.stop();
  for (int i = 0; i < 200 && relays_ended_ < 1; ++i)
    std::this_thread::sleep_for(2ms);
  EXPECT_EQ(relays_started_, 1);
  typing_.stop();
  typing_.stop();
  EXPECT_FALSE(typing_.active());
  EXPECT_EQ(hooks_.alive, 0);
}

TEST_F(TypingFixture, AHookThatCannotBeInstalledIsReportedAndRolledBack) {
  typing_.init(services(/*hook_fails=*/true));
  EXPECT_EQ(typing_.start().error(), "no hook for you");
  EXPECT_FALSE(typing_.active());
  for (int i = 0; i < 200 && relays_ended_ < 1; ++i)
    std::this_thread::sleep_for(2ms);
  EXPECT_EQ(relays_ended_, 1) << "the relay's queue was closed";
  EXPECT_FALSE(typing_.send(event::Reset{}));
}

TEST_F(TypingFixture, AStartStopStormLeavesAtMostOneHook) {
  typing_.init(services());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        if ((i + t) % 2 == 0)
          (void)typing_.start();
        else
          typing_.stop();
      }
    });
  for (auto &t : threads)
    t.join();
  EXPECT_LE(hooks_.most, 1);
  ASSERT_TRUE(typing_.start());
  EXPECT_EQ(hooks_.alive, 1);
  typing_.stop();
  EXPECT_EQ(hooks_.alive, 0);
}

// The desktop's input method coming back while typing went without it: typing starts again
// (a new injector and hook, chosen afresh) and never shows off; switched off, it stays off.
TEST_F(TypingFixture, ABetterWayInStartsTypingAgainStayingOn) {
  TypingServices s = services();
  std::atomic<int> offs{0};
  s.on_state = [&](bool on) { offs += on ? 0 : 1; };
  typing_.init(std::move(s));
  ASSERT_TRUE(typing_.start());
  const auto better = handlers_.on_better_path;
  ASSERT_TRUE(better);
  better();
  for (int i = 0; i < 500 && hooks_.installs < 2; ++i)
    std::this_thread::sleep_for(2ms);
  EXPECT_EQ(hooks_.installs, 2);
  EXPECT_EQ(hooks_.alive, 1);
  EXPECT_TRUE(typing_.active());
  EXPECT_EQ(offs, 0) << "the bar never shows typing off";
  EXPECT_EQ(handlers_.on_key(letter('a')), HookVerdict::swallow) << "the new hook types";

  typing_.stop();
  better();
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(hooks_.installs, 2) << "off stays off";
  EXPECT_FALSE(typing_.active());
}

// A hook that runs `on_teardown` as it is removed (a desktop's input method may report its
// end then).
class TeardownHook final : public host::TypingHook {
public:
  TeardownHook(HookCounter &counter, std::function<void()> on_teardown)
      : counted_(counter), on_teardown_(std::move(on_teardown)) {}
  ~TeardownHook() override {
    if (on_teardown_)
      on_teardown_();
  }

private:
  CountingHook counted_;
  std::function<void()> on_teardown_;
};

// The threads that switch typing for the hook belong to the object: destroyed while one has
// not begun, or while one waits for the lock the destructor holds, it waits for them and
// they do nothing; a hook that reports its end as it goes starts none.
TEST(TypingThreads, NoSwitchOutlivesTheObject) {
  enum class Call { better_path, closed };
  enum class Timing { late, behind_the_destructor, from_the_hooks_teardown };
  const struct {
    const char *name;
    Call call;
    Timing timing;
  } cases[] = {
      {"a better way in, begun late", Call::better_path, Timing::late},
      {"the hook closed, begun late", Call::closed, Timing::late},
      {"a better way in, behind the destructor", Call::better_path, Timing::behind_the_destructor},
      {"the hook closed, behind the destructor", Call::closed, Timing::behind_the_destructor},
      {"the hook closed as it is removed", Call::closed, Timing::from_the_hooks_teardown},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    HookCounter hooks;
    host::TypingHookHandlers handlers;
    std::atomic<bool> tearing_down{false};
    std::atomic<int> switches_begun{0};
    std::atomic<int> offs{0};
    TypingServices s;
    s.make_hook = [&](host::TypingHookHandlers h)
        -> std::expected<std::unique_ptr<host::TypingHook>, std::string> {
      handlers = h;
      return std::make_unique<TeardownHook>(hooks, [&, h] {
        tearing_down = true;
        if (c.timing == Timing::behind_the_destructor)
          std::this_thread::sleep_for(20ms); // the thread reaches the lock meanwhile
        if (c.timing == Timing::from_the_hooks_teardown)
          h.on_closed();
      });
    };
    s.make_injector = []() -> std::expected<std::unique_ptr<host::KeystrokeInjector>, std::string> {
      return std::make_unique<RecordingInjector>();
    };
    s.relay_loop = [](EventChannel &channel) {
      while (channel.receive())
        channel.finished(1);
    };
    s.on_state = [&](bool on) { offs += on ? 0 : 1; };
    s.before_switch = [&] {
      if (c.timing == Timing::late)
        std::this_thread::sleep_for(100ms);
      for (int i = 0; i < 1000 && c.timing == Timing::behind_the_destructor && !tearing_down; ++i)
        std::this_thread::sleep_for(1ms);
      ++switches_begun;
    };
    auto typing = std::make_unique<PhoneticTyping>();
    typing->init(std::move(s));
    ASSERT_TRUE(typing->start());
    if (c.timing != Timing::from_the_hooks_teardown)
      (c.call == Call::better_path ? handlers.on_better_path : handlers.on_closed)();
    typing.reset();
    EXPECT_EQ(switches_begun, c.timing == Timing::from_the_hooks_teardown ? 0 : 1)
        << "the destructor waited for the thread";
    EXPECT_EQ(hooks.installs, 1) << "no hook installed once the object began to go";
    EXPECT_EQ(hooks.alive, 0);
    EXPECT_EQ(offs, 0);
  }
}

TEST_F(TypingFixture, KeysBuildTheWordAndEndIt) {
  typing_.init(services());
  ASSERT_TRUE(typing_.start());
  using E = PhoneticEvent;
  const struct {
    HookKeyPress key;
    HookVerdict verdict;
    std::vector<E> sent;
  } steps[] = {
      // Keys that only act during a word pass while the buffer is empty.
      {key(HookKey::backspace), HookVerdict::pass, {}},
      {key(HookKey::space), HookVerdict::pass, {}},
      {key(HookKey::up), HookVerdict::pass, {}},
      {digit('2'), HookVerdict::pass, {}},
      {key(HookKey::other), HookVerdict::pass, {}},
      {letter('a'), HookVerdict::swallow, {event::BufferChanged{"a"}}},
      {letter('m'), HookVerdict::swallow, {event::BufferChanged{"am"}}},
      {letter('k', true), HookVerdict::swallow, {event::BufferChanged{"amK"}}},
      {key(HookKey::down), HookVerdict::swallow, {event::Next{}}},
      {key(HookKey::up), HookVerdict::swallow, {event::Previous{}}},
      {key(HookKey::backspace), HookVerdict::swallow, {event::BufferChanged{"am"}}},
      {digit('2'), HookVerdict::swallow, {event::Select{1}}},
      // Digits 0 and 6-9 and the backtick start a word; shifted they are punctuation.
      {digit('7'), HookVerdict::swallow, {event::BufferChanged{"7"}}},
      {key(HookKey::backtick), HookVerdict::swallow, {event::BufferChanged{"7`"}}},
      {digit('7', true), HookVerdict::pass, {event::Reset{}}},
      {HookKeyPress{HookKey::backtick, 0, true, false}, HookVerdict::pass, {}},
      {letter('x'), HookVerdict::swallow, {event::BufferChanged{"x"}}},
      {key(HookKey::space), HookVerdict::swallow, {event::Commit{false}}},
      {letter('x'), HookVerdict::swallow, {event::BufferChanged{"x"}}},
      {key(HookKey::enter), HookVerdict::swallow, {event::Commit{true}}},
      {letter('x'), HookVerdict::swallow, {event::BufferChanged{"x"}}},
      {key(HookKey::escape), HookVerdict::swallow, {event::Cancel{}}},
      {letter('x'), HookVerdict::swallow, {event::BufferChanged{"x"}}},
      {HookKeyPress{HookKey::letter, 'c', false, true}, HookVerdict::pass, {event::Reset{}}},
      {letter('x'), HookVerdict::swallow, {event::BufferChanged{"x"}}},
      {key(HookKey::other), HookVerdict::pass, {event::Reset{}}},
      {letter('x'), HookVerdict::swallow, {event::BufferChanged{"x"}}},
      {key(HookKey::backspace), HookVerdict::swallow, {event::BufferChanged{""}}},
      {key(HookKey::backspace), HookVerdict::pass, {}},
  };
  int n = 0;
  for (const auto &step : steps) {
    EXPECT_EQ(handlers_.on_key(step.key), step.verdict) << "step " << n;
    EXPECT_EQ(events(step.sent.size()), step.sent) << "step " << n;
    ++n;
  }
}

TEST_F(TypingFixture, WordBreaksAndAHeldKeyStayBounded) {
  typing_.init(services());
  ASSERT_TRUE(typing_.start());
  handlers_.on_word_break(); // no word: nothing
  handlers_.on_key(letter('a'));
  handlers_.on_word_break();
  EXPECT_EQ(events(2), (std::vector<PhoneticEvent>{event::BufferChanged{"a"}, event::Reset{}}));

  // A key held down: the word never grows past the limit, and no letter is dropped.
  std::size_t letters = 0;
  std::size_t resets = 0;
  auto tally = [&](const std::vector<PhoneticEvent> &got) {
    for (const auto &e : got) {
      if (auto *b = std::get_if<event::BufferChanged>(&e)) {
        EXPECT_LE(b->text.size(), MAX_WORD_LENGTH);
        ++letters;
      } else {
        EXPECT_EQ(e, PhoneticEvent(event::Reset{}));
        ++resets;
      }
    }
  };
  for (int i = 1; i <= 2000; ++i) {
    EXPECT_EQ(handlers_.on_key(letter('a')), HookVerdict::swallow);
    if (i % 64 == 0) // let the relay keep up with the bounded queue
      tally(events(64));
  }
  for (int i = 0; i < 100 && letters + resets < 2000 + 49; ++i)
    tally(events(1));
  EXPECT_EQ(letters, 2000u);
  EXPECT_EQ(resets, 49u);
}

// A key that passes the hook could land before the text the relay still owes the word: it
// goes through the relay instead, after that text.
TEST_F(TypingFixture, APassedKeyGoesBehindTheTextTheRelayOwes) {
  typing_.init(services());
  ASSERT_TRUE(typing_.start());
  const HookKeyPress comma{HookKey::other, 0, false, false, ','};
  const HookKeyPress enter{HookKey::enter, 0, false, false, 0xff0d};
  EXPECT_EQ(handlers_.on_key(comma), HookVerdict::swallow);
  EXPECT_EQ(handlers_.on_key(letter('a')), HookVerdict::swallow);
  EXPECT_EQ(handlers_.on_key(comma), HookVerdict::swallow);
  EXPECT_EQ(handlers_.on_key(enter), HookVerdict::swallow);
  EXPECT_EQ(handlers_.on_key(key(HookKey::other)), HookVerdict::pass) << "no symbol to type";
  EXPECT_EQ(events(5), (std::vector<PhoneticEvent>{event::PassKey{','}, event::BufferChanged{"a"},
                                                   event::Reset{}, event::PassKey{','},
                                                   event::PassKey{0xff0d}}));
}

// A hook whose passed keys keep their place behind the injector's finished work.
class InOrderHook final : public host::TypingHook {
public:
  bool passes_in_order() const override { return true; }
};

// There a key passes untouched while the relay owes nothing, and goes behind the owed text
// otherwise.
TEST(TypingInOrder, AKeyPassesUntouchedOnlyWhileNothingIsOwed) {
  PhoneticTyping typing;
  host::TypingHookHandlers handlers;
  std::mutex gate;
  std::vector<PhoneticEvent> handled;
  std::mutex handled_mutex;
  TypingServices s;
  s.make_hook = [&](host::TypingHookHandlers h)
      -> std::expected<std::unique_ptr<host::TypingHook>, std::string> {
    handlers = std::move(h);
    return std::make_unique<InOrderHook>();
  };
  s.make_injector = []() -> std::expected<std::unique_ptr<host::KeystrokeInjector>, std::string> {
    return std::make_unique<RecordingInjector>();
  };
  s.relay_loop = [&](EventChannel &channel) {
    while (auto e = channel.receive()) {
      std::lock_guard hold(gate); // the relay is busy while the test holds the gate
      channel.finished(1);
      std::lock_guard lock(handled_mutex);
      handled.push_back(std::move(*e));
    }
  };
  typing.init(std::move(s));
  ASSERT_TRUE(typing.start());
  const HookKeyPress comma{HookKey::other, 0, false, false, ','};
  EXPECT_EQ(handlers.on_key(comma), HookVerdict::pass) << "nothing owed";
  {
    std::lock_guard hold(gate);
    EXPECT_EQ(handlers.on_key(letter('a')), HookVerdict::swallow);
    EXPECT_EQ(handlers.on_key(comma), HookVerdict::swallow) << "the word is owed";
    EXPECT_EQ(handlers.on_key(comma), HookVerdict::swallow) << "the first comma is owed";
  }
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(handled_mutex);
      if (handled.size() == 4)
        break;
    }
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_EQ(handlers.on_key(comma), HookVerdict::pass) << "all handled";
  typing.shutdown();
  EXPECT_EQ(handled, (std::vector<PhoneticEvent>{event::BufferChanged{"a"}, event::Reset{},
                                                 event::PassKey{','}, event::PassKey{','}}));
}

// Switching off while the relay still owes text: the word ends as it stands, keys pressed
// before the switch is done go behind the owed text, and only then do keys pass untouched.
TEST(TypingInOrder, SwitchingOffHandsOverWhatIsOwedFirst) {
  PhoneticTyping typing;
  host::TypingHookHandlers handlers;
  std::mutex gate;
  std::vector<PhoneticEvent> handled;
  std::mutex handled_mutex;
  TypingServices s;
  s.make_hook = [&](host::TypingHookHandlers h)
      -> std::expected<std::unique_ptr<host::TypingHook>, std::string> {
    handlers = std::move(h);
    return std::make_unique<InOrderHook>();
  };
  s.make_injector = []() -> std::expected<std::unique_ptr<host::KeystrokeInjector>, std::string> {
    return std::make_unique<RecordingInjector>();
  };
  s.relay_loop = [&](EventChannel &channel) {
    while (auto e = channel.receive()) {
      std::lock_guard hold(gate);
      {
        std::lock_guard lock(handled_mutex);
        handled.push_back(std::move(*e));
      }
      channel.finished(1);
    }
  };
  typing.init(std::move(s));
  ASSERT_TRUE(typing.start());
  const HookKeyPress comma{HookKey::other, 0, false, false, ','};
  std::thread stopping;
  {
    std::lock_guard hold(gate); // the relay is busy
    EXPECT_EQ(handlers.on_key(letter('a')), HookVerdict::swallow);
    stopping = std::thread([&] { typing.stop(); });
    while (typing.active())
      std::this_thread::sleep_for(1ms);
    EXPECT_EQ(handlers.on_key(comma), HookVerdict::swallow) << "the word is still owed";
  }
  stopping.join();
  EXPECT_EQ(handlers.on_key(comma), HookVerdict::pass) << "off, nothing owed";
  typing.shutdown();
  std::lock_guard lock(handled_mutex);
  EXPECT_EQ(handled, (std::vector<PhoneticEvent>{event::BufferChanged{"a"}, event::Reset{},
                                                 event::PassKey{','}}));
}

TEST_F(TypingFixture, KeysPassUntouchedWhileOff) {
  typing_.init(services());
  ASSERT_TRUE(typing_.start());
  auto on_key = handlers_.on_key;
  typing_.stop();
  EXPECT_EQ(on_key(letter('a')), HookVerdict::pass);
  EXPECT_EQ(events(0), std::vector<PhoneticEvent>{});
}

TEST_F(TypingFixture, InjectCommandEndsTheWordAndChecksItsArguments) {
  typing_.init(services());
  ASSERT_TRUE(typing_.start());
  handlers_.on_key(letter('a'));
  EXPECT_EQ(call_typing(typing_, "inject_phonetic_text",
                        {{"bangla", "আমি"}, {"wordLen", 3}, {"addSpace", true}}),
            Answer(nullptr));
  EXPECT_EQ(events(2),
            (std::vector<PhoneticEvent>{event::BufferChanged{"a"}, event::Inject{"আমি", true}}));
  handlers_.on_key(letter('b'));
  EXPECT_EQ(events(1), (std::vector<PhoneticEvent>{event::BufferChanged{"b"}}))
      << "the next letter starts a new word";

  const nlohmann::json bad[] = {
      {{"bangla", "x"}, {"wordLen", -1}, {"addSpace", true}},
      {{"bangla", "x"}, {"addSpace", true}},
      {{"wordLen", 1}, {"addSpace", true}},
      {{"bangla", "x"}, {"wordLen", 1}, {"addSpace", 1}},
  };
  for (const auto &args : bad)
    EXPECT_FALSE(call_typing(typing_, "inject_phonetic_text", args)) << args.dump();
  EXPECT_EQ(
      call_typing(typing_, "inject_phonetic_text", {{"bangla", "x"}, {"wordLen", -1}}).error(),
      "invalid args `wordLen` for command `inject_phonetic_text`: invalid value: integer "
      "`-1`, expected usize");
  EXPECT_EQ(events(0), std::vector<PhoneticEvent>{});

  typing_.stop();
  EXPECT_EQ(call_typing(typing_, "inject_phonetic_text",
                        {{"bangla", "x"}, {"wordLen", 0}, {"addSpace", false}}),
            Answer(nullptr));
}

TEST(GlobalPhoneticCommands, SetCandidateOnlyReadsItsArguments) {
  EXPECT_EQ(
      fakes::CommandScope().call("set_phonetic_candidate", {{"word", "ami"}, {"bangla", "আমি"}}),
      Answer(nullptr));
  EXPECT_EQ(fakes::CommandScope().call("set_phonetic_candidate", {{"word", "ami"}}).error(),
            "invalid args `bangla` for command `set_phonetic_candidate`: command "
            "set_phonetic_candidate missing required key bangla");
}

TEST(GlobalPhoneticCommands, StartAnswersTheStartError) {
  PhoneticTyping typing;
  EXPECT_EQ(call_typing(typing, "start_global_phonetic").error(), kNotInitialised);
  EXPECT_EQ(call_typing(typing, "stop_global_phonetic"), Answer(nullptr));
}

} // namespace
} // namespace tovk::global_phonetic
