// The relay against a scripted engine and a recording injector: what it types into the
// application, what it broadcasts, and the folding of bursts.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "fakes.h"
#include "global_phonetic/relay.h"

namespace tovk::global_phonetic {
namespace {

using phonetic::PhoneticSuggestions;
using testing::Batch;
using testing::FakeApplication;
using testing::RecordingInjector;

class RelayFixture : public ::testing::Test {
protected:
  RelayServices services() {
    return {
        [this](std::string word) -> std::optional<PhoneticSuggestions> {
          queries_.push_back(word);
          if (engine_down_)
            return std::nullopt;
          auto it = answers_.find(word);
          if (it == answers_.end())
            return PhoneticSuggestions{{"<" + word + ">"}, 0};
          return it->second;
        },
        [this](std::string word, std::uint64_t index) { remembered_.emplace_back(word, index); },
        [this](const PhoneticGlobalUpdate &u) { updates_.push_back(u); },
    };
  }

  // Hands each event to the relay.
  void feed(std::initializer_list<PhoneticEvent> events) {
    for (const auto &e : events)
      relay_.handle(e);
  }

  std::map<std::string, PhoneticSuggestions> answers_ = {
      {"ami", {{"আমি", "আমী"}, 0}},
      {"amar", {{"আমার"}, 0}},
      {"smile", {{"\U0001F600", "স্মাইল"}, 0}},
  };
  bool engine_down_ = false;
  std::vector<std::string> queries_;
  std::vector<std::pair<std::string, std::uint64_t>> remembered_;
  std::vector<PhoneticGlobalUpdate> updates_;
  RecordingInjector injector_;
  Relay relay_{services(), injector_};
};

const PhoneticGlobalUpdate kEmpty{};

TEST(ReplacePreedit, TypesOnlyTheChangedTailInCodePoints) {
  const struct {
    std::string from, to;
    std::vector<Batch> batches;
  } cases[] = {
      {"আমি", "আমার", {{1, "ার", false}}}, {"আমি", "আমি", {}},
      {"", "ক", {{0, "ক", false}}},        {"\U0001F600", "", {{1, "", false}}},
      {"ami", "আমি", {{3, "আমি", false}}},
  };
  for (const auto &c : cases) {
    RecordingInjector injector;
    std::string preedit = c.from;
    replace_preedit(injector, preedit, c.to);
    EXPECT_EQ(injector.batches(), c.batches) << c.from << " -> " << c.to;
    EXPECT_EQ(preedit, c.to);
  }
}

TEST_F(RelayFixture, TypesTheCandidateAndCyclesThroughTheOthers) {
  feed({event::BufferChanged{"ami"}});
  EXPECT_EQ(injector_.field(), "আমি");
  EXPECT_EQ(updates_.back(), (PhoneticGlobalUpdate{"ami", 3, {"আমি", "আমী"}, 0}));
  feed({event::Next{}});
  EXPECT_EQ(injector_.field(), "আমী");
  EXPECT_EQ(updates_.back().selected_index, 1u);
  feed({event::Next{}, event::Previous{}});
  EXPECT_EQ(injector_.field(), "আমী") << "wraps both ways";
  EXPECT_EQ(remembered_, (std::vector<std::pair<std::string, std::uint64_t>>{
                             {"ami", 1}, {"ami", 0}, {"ami", 1}}));
  feed({event::Commit{false}});
  EXPECT_EQ(injector_.field(), "আমী ");
  EXPECT_EQ(updates_.back(), kEmpty);
  feed({event::BufferChanged{"ami"}, event::Commit{true}});
  EXPECT_EQ(injector_.field(), "আমী আমি\n");
  for (const auto &b : injector_.batches())
    if (b.enter || b.text == " ")
      EXPECT_EQ(b.backspaces, 0u);
}

TEST_F(RelayFixture, EndsWordsAsEachKeyAsks) {
  const struct {
    const char *name;
    std::vector<PhoneticEvent> events;
    std::string field;
  } cases[] = {
      {"escape types the Roman letters", {event::BufferChanged{"ami"}, event::Cancel{}}, "ami"},
      {"backspace to nothing erases", {event::BufferChanged{"ami"}, event::BufferChanged{""}}, ""},
      {"select picks", {event::BufferChanged{"ami"}, event::Select{1}}, "আমী"},
      {"select past the list types nothing",
       {event::BufferChanged{"ami"}, event::Select{3}},
       "আমি"},
      {"reset keeps the candidate", {event::BufferChanged{"ami"}, event::Reset{}}, "আমি"},
      {"inject replaces", {event::BufferChanged{"ami"}, event::Inject{"তুমি", true}}, "তুমি "},
      {"inject without a word types nothing", {event::Inject{"তুমি", false}}, ""},
      {"an emoji is one character", {event::BufferChanged{"smile"}, event::BufferChanged{""}}, ""},
      {"a longer word extends",
       {event::BufferChanged{"ami"}, event::BufferChanged{"amar"}},
       "আমার"},
  };
  for (const auto &c : cases) {
    RecordingInjector injector;
    std::vector<PhoneticGlobalUpdate> updates;
    RelayServices s = services();
    s.emit = [&](const PhoneticGlobalUpdate &u) { updates.push_back(u); };
    Relay relay(s, injector);
    for (const auto &e : c.events)
      relay.handle(e);
    EXPECT_EQ(injector.field(), c.field) << c.name;
    if (c.events.size() > 1 && !std::holds_alternative<event::BufferChanged>(c.events.back()))
      EXPECT_EQ(updates.back(), kEmpty) << c.name;
    EXPECT_TRUE(relay.roman().empty() || std::string(c.name) == "a longer word extends") << c.name;
  }
}

TEST_F(RelayFixture, ExtendingAWordCostsNoBackspace) {
  feed({event::BufferChanged{"ami"}, event::BufferChanged{"amar"}});
  EXPECT_EQ(injector_.batches(), (std::vector<Batch>{{0, "আমি", false}, {1, "ার", false}}));
}

TEST_F(RelayFixture, WithoutAnEngineAnswerTheRomanTextIsTyped) {
  engine_down_ = true;
  feed({event::BufferChanged{"a"}, event::BufferChanged{"am"}});
  EXPECT_EQ(injector_.batches(), (std::vector<Batch>{{0, "a", false}, {0, "m", false}}));
  EXPECT_EQ(updates_.back(), (PhoneticGlobalUpdate{"am", 2, {}, 0}));
  feed({event::Commit{false}});
  EXPECT_EQ(injector_.field(), "am ");
}

TEST_F(RelayFixture, ALateAnswerReplacesTheCandidateByTheLetters) {
  feed({event::BufferChanged{"ami"}});
  engine_down_ = true;
  feed({event::BufferChanged{"amix"}});
  EXPECT_EQ(injector_.field(), "amix");
  EXPECT_EQ(updates_.back(), (PhoneticGlobalUpdate{"amix", 4, {}, 0}));
  feed({event::Next{}});
  EXPECT_EQ(injector_.field(), "amix") << "the old candidates went with the old text";
  engine_down_ = false;
  feed({event::BufferChanged{"ami"}});
  EXPECT_EQ(injector_.field(), "আমি") << "the engine is back";
}

TEST_F(RelayFixture, StepsWithoutCandidatesDoNothing) {
  feed({event::Next{}, event::Previous{}});
  EXPECT_TRUE(updates_.empty());
  EXPECT_TRUE(injector_.batches().empty());
}

TEST_F(RelayFixture, LoopFoldsBurstsAndKeepsOrder) {
  EventChannel channel;
  for (const char *t : {"a", "am", "ami"})
    channel.try_send(event::BufferChanged{t});
  channel.try_send(event::Next{});
  channel.try_send(event::Reset{});
  channel.try_send(event::BufferChanged{"x"});
  channel.try_send(event::BufferChanged{"xy"});
  channel.try_send(event::Reset{});
  channel.close();
  run_phonetic_relay(relay_, channel);
  EXPECT_EQ(queries_, (std::vector<std::string>{"ami", "xy"}));
  EXPECT_EQ(injector_.field(), "আমী<xy>");
  EXPECT_EQ(updates_.back(), kEmpty);
}

const std::map<std::string, std::string> kSentenceEngine = {{"a", "আ"},
                                                            {"am", "আম"},
                                                            {"ami", "আমি"},
                                                            {"t", "ত"},
                                                            {"to", "তো"},
                                                            {"tom", "তম"},
                                                            {"toma", "তমা"},
                                                            {"tomak", "তোমাক"},
                                                            {"tomake", "তোমাকে"},
                                                            {"b", "ব"},
                                                            {"bh", "ভ"},
                                                            {"bha", "ভা"},
                                                            {"bhal", "ভাল"},
                                                            {"bhalo", "ভালো"},
                                                            {"bhalob", "ভালব"},
                                                            {"bhaloba", "ভালবা"},
                                                            {"bhalobas", "ভালবাস"},
                                                            {"bhalobash", "ভালবাশ"},
                                                            {"bhalobashi", "ভালবাসি"}};
// The comma and the space after it pass the hook while the relay still owes the word.
constexpr std::string_view kTyped = "ami, tomake bhalobashi ";
constexpr std::string_view kExpected = "আমি, তোমাকে ভালবাসি ";

RelayServices sentence_services() {
  return {[](std::string word) -> std::optional<PhoneticSuggestions> {
            auto it = kSentenceEngine.find(word);
            if (it == kSentenceEngine.end())
              return std::nullopt;
            return PhoneticSuggestions{{it->second}, 0};
          },
          [](std::string, std::uint64_t) {}, [](const PhoneticGlobalUpdate &) {}};
}

// Hands the relay the events the hook sends for `typed`, key by key.
void type_sentence(Relay &relay, std::string_view typed,
                   const std::function<void(std::size_t key)> &before_key = {}) {
  std::string buffer;
  for (std::size_t k = 0; k < typed.size(); ++k) {
    if (before_key)
      before_key(k);
    if (typed[k] == ',' || (typed[k] == ' ' && buffer.empty())) {
      if (!buffer.empty())
        relay.handle(event::Reset{});
      buffer.clear();
      relay.handle(event::PassKey{static_cast<std::uint32_t>(typed[k])});
    } else if (typed[k] == ' ') {
      buffer.clear();
      relay.handle(event::Commit{false});
    } else {
      buffer.push_back(typed[k]);
      relay.handle(event::BufferChanged{buffer});
    }
  }
}

// A sentence typed on a loaded desktop, key by key as the hook sends it, through the
// injector's order of work into an application that loses the focus for a moment at each
// grabbed key, answers edits late and handles keystrokes after a bus edit that came later
// (FakeApplication). Whatever the desktop does, the sentence comes out exactly.
TEST(RelayOnABusyDesktop, EveryLetterLandsOnceAndInOrder) {
  using Script = FakeApplication::Script;
  const struct {
    const char *name;
    std::function<void(Script &, std::size_t key)> before_key;
  } conditions[] = {
      {"a quiet desktop", [](Script &, std::size_t) {}},
      {"the focus leaves for a moment at each key",
       [](Script &s, std::size_t) { s.unfocused = 1; }},
      {"the focus leaves for longer at some keys",
       [](Script &s, std::size_t k) { s.unfocused = k % 4 == 0 ? 6 : 0; }},
      {"some answers come too late", [](Script &s, std::size_t k) { s.late = k % 3 == 0; }},
      {"both, under load",
       [](Script &s, std::size_t k) {
         s.unfocused = 2;
         s.late = k % 2;
       }},
      {"the bus is gone for one edit, then back", [](Script &s, std::size_t k) { s.bus = k != 2; }},
      {"the bus is gone from the middle of a word on",
       [](Script &s, std::size_t k) { s.bus = k < 8; }},
      {"a word typed whole is slow to show when the bus is back",
       [](Script &s, std::size_t k) {
         s.bus = k >= 3;
         s.unavailable = k == 3 ? 1 : 0;
         s.slow = k < 10;
       }},
  };
  for (const auto &c : conditions) {
    auto app = std::make_unique<FakeApplication>();
    FakeApplication &field = *app;
    host::EditingInjector injector(std::move(app));
    Relay relay(sentence_services(), injector);
    type_sentence(relay, kTyped, [&](std::size_t k) { c.before_key(field.script(), k); });
    EXPECT_EQ(field.field(), kExpected) << c.name;
  }
}

// Where the bus cannot reach (a terminal), each word is typed whole once it ends: no key
// the user did not mean, no Backspace, and the passed keys after their word.
TEST(RelayOffTheBus, EachWordIsTypedWholeWhenItEnds) {
  auto app = std::make_unique<FakeApplication>();
  FakeApplication &term = *app;
  term.script().bus = false;
  host::EditingInjector injector(std::move(app));
  Relay relay(sentence_services(), injector);
  type_sentence(relay, "ami");
  EXPECT_EQ(term.typed(), "") << "an open word is held back";
  type_sentence(relay, ", tomake bhalobashi ");
  EXPECT_EQ(term.typed(), kExpected);
  EXPECT_EQ(term.field(), kExpected);

  // Esc gives the Roman letters, once; typing stopped mid-word leaves the word as typed.
  relay.handle(event::BufferChanged{"ami"});
  relay.handle(event::Cancel{});
  relay.handle(event::BufferChanged{"a"});
  relay.finish();
  EXPECT_EQ(term.typed(), std::string(kExpected) + "amiআ");
}

// A word still held back when the focus has moved to another window is not typed there;
// one whose window had the focus taken for a moment (a window shown on a loaded desktop) is
// typed once the focus is back.
TEST(RelayOffTheBus, AWordHeldBackStaysOutOfTheNextWindow) {
  auto app = std::make_unique<FakeApplication>();
  FakeApplication &term = *app;
  term.script().bus = false;
  host::EditingInjector injector(std::move(app));
  Relay relay(sentence_services(), injector);
  relay.handle(event::BufferChanged{"ami"});
  term.script().away = 3;
  relay.handle(event::Reset{});
  EXPECT_EQ(term.typed(), "আমি");
  relay.handle(event::BufferChanged{"ami"});
  term.set_focus(2);
  relay.handle(event::Reset{});
  type_sentence(relay, " tomake ");
  EXPECT_EQ(term.typed(), "আমি তোমাকে ");
}

// An input method's side: the word is composed apart from the application and handed over
// when it ends. Records what the application receives, in order.
class ComposingInjector final : public host::KeystrokeInjector {
public:
  void inject(std::size_t backspaces, std::u32string_view text, bool enter) override {
    preedit_.resize(preedit_.size() - std::min(backspaces, preedit_.size()));
    preedit_ += text;
    if (enter) {
      end_word();
      received.push_back("<Return>");
    }
  }
  void end_word() override {
    if (!preedit_.empty())
      received.push_back(utf8::to_utf8(preedit_));
    preedit_.clear();
  }
  void pass_key(std::uint32_t native) override {
    received.push_back("<" + std::string(1, static_cast<char>(native)) + ">");
  }
  std::vector<std::string> received;

private:
  std::u32string preedit_;
};

// A word reaches an input method's application whole, with the space that ended it, and a
// key that ended it goes after it.
TEST_F(RelayFixture, AComposedWordIsHandedOverOnceWhenItEnds) {
  const struct {
    const char *name;
    std::vector<PhoneticEvent> events;
    std::vector<std::string> received;
  } cases[] = {
      {"space", {event::BufferChanged{"ami"}, event::Commit{false}}, {"আমি "}},
      {"enter", {event::BufferChanged{"ami"}, event::Commit{true}}, {"আমি", "<Return>"}},
      {"comma", {event::BufferChanged{"ami"}, event::Reset{}, event::PassKey{','}}, {"আমি", "<,>"}},
      {"esc", {event::BufferChanged{"ami"}, event::Cancel{}}, {"ami"}},
      {"pick", {event::BufferChanged{"ami"}, event::Select{1}}, {"আমী"}},
      {"erased", {event::BufferChanged{"a"}, event::BufferChanged{""}}, {}},
      {"two words",
       {event::BufferChanged{"ami"}, event::Commit{false}, event::BufferChanged{"amar"},
        event::Commit{false}},
       {"আমি ", "আমার "}},
  };
  for (const auto &c : cases) {
    ComposingInjector injector;
    Relay relay(services(), injector);
    for (const auto &e : c.events)
      relay.handle(e);
    EXPECT_EQ(injector.received, c.received) << c.name;
  }
}

TEST(EventChannel, HoldsAtMost256AndDrainsAfterClose) {
  EventChannel channel;
  for (std::size_t i = 0; i < EVENT_QUEUE_LIMIT; ++i)
    ASSERT_TRUE(channel.try_send(event::Reset{}));
  EXPECT_FALSE(channel.try_send(event::Reset{}));
  channel.close();
  EXPECT_FALSE(channel.try_send(event::Reset{}));
  std::size_t drained = 0;
  while (channel.receive())
    ++drained;
  EXPECT_EQ(drained, EVENT_QUEUE_LIMIT);
}

} // namespace
} // namespace tovk::global_phonetic
