// gtest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "host/linux/x11_typist.h"

namespace tovk::host::linux_host {
namespace {

using namespace std::chrono_literals;
using Clock = TypistServer::Clock;

// What a client may see: a mapping is taken in some time after it changed; a key may be
// read, with the mapping of that moment, some time after it was typed.
constexpr auto kSettle = 30ms;
constexpr auto kUnreadFor = 1000ms;

// An X server of a few spare keycodes on a clock of its own. It records the typist's work
// and finds what a client could read wrongly: a key typed before its keycode's mapping
// settled, or a keycode given another symbol while a key typed with it may be unread.
class FakeServer final : public TypistServer {
public:
  struct State {
    std::vector<KeyCode> spare;
    Clock::time_point now{1h};
    std::map<KeyCode, KeySym> map;
    std::map<KeyCode, Clock::time_point> mapped_at, typed_at;
    std::map<KeyCode, bool> seen;
    std::vector<KeySym> typed;
    Clock::duration slept{};
    int maps = 0;
    std::vector<std::string> faults;
  };
  explicit FakeServer(State &s) : s_(s) {}

  std::vector<KeyCode> spare_keycodes() override { return s_.spare; }
  void map(KeyCode code, KeySym sym) override {
    if (s_.typed_at.contains(code) && !s_.seen[code] && s_.now - s_.typed_at[code] < kUnreadFor)
      s_.faults.push_back("keycode " + std::to_string(code) + " changed while a key may be unread");
    s_.map[code] = sym;
    s_.mapped_at[code] = s_.now;
    ++s_.maps;
  }
  void tap(KeyCode code) override {
    if (s_.now - s_.mapped_at[code] < kSettle)
      s_.faults.push_back("keycode " + std::to_string(code) + " typed before it settled");
    s_.typed.push_back(s_.map[code]);
    s_.typed_at[code] = s_.now;
    s_.seen[code] = false;
  }
  void flush(bool) override {}
  Clock::time_point now() override { return s_.now; }
  void sleep_until(Clock::time_point t) override {
    if (t > s_.now) {
      s_.slept += t - s_.now;
      s_.now = t;
    }
  }

private:
  State &s_;
};

struct Fixture {
  FakeServer::State server;
  X11Typist typist;
  explicit Fixture(std::size_t spare) : typist(std::make_unique<FakeServer>(server)) {
    server.spare = codes(spare); // read at the first typing
  }
  static std::vector<KeyCode> codes(std::size_t n) {
    std::vector<KeyCode> v;
    for (std::size_t i = 0; i < n; ++i)
      v.push_back(KeyCode(200 + i));
    return v;
  }
  void seen() {
    typist.keys_seen();
    for (auto &[code, s] : server.seen)
      s = true;
  }
  void wait(Clock::duration d) { server.now += d; }
};

std::vector<KeySym> syms(std::u32string_view text) {
  std::vector<KeySym> v;
  for (char32_t c : text)
    v.push_back(keysym_for_char(c));
  return v;
}

// Words typed whole at a user's pace, with more symbols than keycodes: every key goes out
// with its own symbol, none before its mapping settled, and no keycode changes while a key
// typed with it may be unread, whether the application tells when it has shown the keys
// or not, and whether the words' keys were mapped ahead while they were typed.
TEST(X11Typist, EveryKeyIsReadWithItsOwnSymbol) {
  const std::u32string words[] = {U"আমি ", U"তোমাকে ", U"ভালবাসি ", U"আমরা ", U"সবাই ",
                                  U"মিলে ", U"কাজ ", U"করব ", U"আমাদের ", U"দেশ ",
                                  U"খুব ", U"সুন্দর, ", U"তাই ", U"না? "};
  for (bool told : {false, true})
    for (bool ahead : {false, true})
      for (auto pace : {30ms, 100ms, 400ms}) {
        SCOPED_TRACE(testing::Message() << "told " << told << " ahead " << ahead << " pace "
                                        << pace.count());
        Fixture f(8);
        std::vector<KeySym> want;
        for (int round = 0; round < 3; ++round)
          for (const auto &w : words) {
            for (std::size_t k = 1; k <= w.size(); ++k) {
              f.wait(pace);
              if (ahead)
                f.typist.prepare(syms(w.substr(0, k)), 0, true);
            }
            const auto keys = syms(w);
            ASSERT_TRUE(f.typist.type(keys));
            want.insert(want.end(), keys.begin(), keys.end());
            if (told)
              f.seen();
          }
        EXPECT_EQ(f.server.typed, want);
        EXPECT_EQ(f.server.faults, std::vector<std::string>{});
      }
}

// Mapping ahead spends no time: a keycode typed moments ago is left alone, one whose keys
// have had their grace is taken, and the word typed later waits for nothing.
TEST(X11Typist, MappingAheadNeverWaitsAndSavesTheWait) {
  Fixture f(3);
  ASSERT_TRUE(f.typist.type(syms(U"আমি")));
  const auto slept = f.server.slept;
  const int maps = f.server.maps;
  f.wait(200ms);
  f.typist.prepare(syms(U"ক"), 0, true);
  EXPECT_EQ(f.server.slept, slept);
  EXPECT_EQ(f.server.maps, maps) << "a keycode typed 200 ms ago was taken";

  f.wait(900ms);
  f.typist.prepare(syms(U"ক"), 0, true);
  EXPECT_EQ(f.server.maps, maps + 1);
  EXPECT_EQ(f.server.slept, slept);
  f.wait(100ms);
  ASSERT_TRUE(f.typist.type(syms(U"কমি")));
  EXPECT_EQ(f.server.slept, slept) << "the mapping made ahead had settled";
  EXPECT_EQ(f.server.faults, std::vector<std::string>{});
}

// Typing with no keycode free takes the least recently used one: after its grace where
// nothing tells that its keys were read, at once (but for the settle) where something does.
TEST(X11Typist, TakesTheLeastRecentlyUsedKeycode) {
  for (bool told : {false, true}) {
    Fixture f(3);
    ASSERT_TRUE(f.typist.type(syms(U"ক")));
    f.wait(50ms);
    ASSERT_TRUE(f.typist.type(syms(U"খ")));
    const auto kha_typed = f.server.now;
    f.wait(50ms);
    ASSERT_TRUE(f.typist.type(syms(U"গ")));
    f.wait(50ms);
    ASSERT_TRUE(f.typist.type(syms(U"ক"))); // ক is used again: খ is now the oldest
    if (told)
      f.seen();
    f.wait(100ms);
    const auto before = f.server.now;
    ASSERT_TRUE(f.typist.type(syms(U"ঘ")));
    const auto waited = f.server.now - before;
    EXPECT_EQ(f.server.map[KeyCode(201)], keysym_for_char(U'ঘ')) << told;
    EXPECT_EQ(waited, told ? Clock::duration(kSettle) : kha_typed + kUnreadFor + kSettle - before)
        << told;
    EXPECT_EQ(f.server.faults, std::vector<std::string>{});
  }
}

// A key no keycode can type says so, after typing the keys before it.
TEST(X11Typist, ReportsWhatCannotBeTyped) {
  Fixture none(0);
  EXPECT_FALSE(none.typist.type(syms(U"ক")));
  EXPECT_TRUE(none.server.typed.empty());
  Fixture f(2);
  EXPECT_FALSE(f.typist.type({{keysym_for_char(U'ক'), NoSymbol, keysym_for_char(U'খ')}}));
  EXPECT_EQ(f.server.typed, syms(U"ক"));
  // More distinct symbols in one call than keycodes: typed in turns.
  EXPECT_TRUE(f.typist.type(syms(U"কখগঘ")));
  EXPECT_EQ(f.server.faults, std::vector<std::string>{});
}

} // namespace
} // namespace tovk::host::linux_host
