// Capturing the selection of another program through the clipboard, and pasting into it,
// over scripted keyboards, clipboard and desktop on a manual clock.
#include "ai/selection.h"

#include <gmock/gmock.h>

#include "desktop_fixture.h"

namespace tovk::ai {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::kEditor;

class CaptureTest : public testing::DesktopAiTest {
protected:
  // Milliseconds since the test began at which each "press control" happened.
  std::vector<long> control_presses() const { return presses_; }

  void SetUp() override {
    DesktopAiTest::SetUp();
    start_ = clock_.now();
  }

  void watch_presses() {
    keys->on_entry([this](const std::string &entry) { note(entry); });
  }
  void note(const std::string &entry) {
    if (entry == "press control")
      presses_.push_back(static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start_).count()));
  }
  long elapsed() const {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now() - start_).count());
  }

  rt::TimePoint start_;
  std::vector<long> presses_;
};

// When the copy lands decides which read catches it; the clipboard is the user's again
// afterwards either way, also once every copy shortcut sent has landed.
TEST_F(CaptureTest, ReadsUntilTheCopyLandsThenGivesTheClipboardBack) {
  const struct {
    const char *name;
    std::optional<std::chrono::milliseconds> lands; // after the first C; none: never
    std::string copied;
    std::string expected;
    int copy_shortcuts;
    long elapsed; // with the fast timings and a target
  } kCases[] = {
      {"at once", 0ms, "  selected words \n", "selected words", 1, 300},
      {"before read 2", 200ms, "late", "late", 1, 475},
      {"after the second copy", 400ms, "slow", "slow", 2, 1040}, // waits out the second
      {"only blanks", 0ms, " \n\t ", "", 1, 300},
      {"the marker itself", 0ms, std::string(CAPTURE_SENTINEL), "", 2, 1090},
      {"never", std::nullopt, "", "", 2, 1090},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    clipboard.set_text("earlier");
    keys->clear();
    start_ = clock_.now();
    // Each copy shortcut lands the same time after its key, as a slow application's do.
    keys->on_entry([&, c](const std::string &entry) {
      if (entry != "click c" || !c.lands)
        return;
      clock_.run_after(*c.lands, [&, c] { clipboard.set_text(c.copied); }).detach();
    });
    auto captured = capture_selected_text(desktop_services(), kEditor);
    ASSERT_TRUE(captured) << captured.error();
    EXPECT_EQ(*captured, c.expected);
    const long ended = elapsed();
    EXPECT_EQ(clipboard.text(), "earlier");
    clock_.advance(1s); // copies still on their way land
    if (c.lands) {
      EXPECT_EQ(clipboard.text(), "earlier");
    }
    const auto log = keys->entries();
    EXPECT_EQ(std::count(log.begin(), log.end(), "click c"), c.copy_shortcuts);
    EXPECT_EQ(ended, c.elapsed);
  }
}

TEST_F(CaptureTest, StepsAndWaitsOfBothTimingSets) {
  keys->on_entry([this](const std::string &entry) {
    note(entry);
    if (entry == "click c")
      clipboard.set_text("x");
  });
  ASSERT_TRUE(capture_selected_text(desktop_services(), kEditor).has_value());
  EXPECT_THAT(keys->entries(),
              ElementsAre("create", "release alt", "release control", "release shift",
                          "press control", "click c", "release control", "drop"));
  EXPECT_THAT(desktop.raised(), ElementsAre(kEditor));
  EXPECT_THAT(clipboard.writes(), ElementsAre(std::string(CAPTURE_SENTINEL)));
  EXPECT_THAT(control_presses(), ElementsAre(160)); // 40 + 40 + 80

  presses_.clear();
  start_ = clock_.now();
  ASSERT_TRUE(capture_selected_text(desktop_services(), kEditor, SLOW_CAPTURE).has_value());
  EXPECT_THAT(control_presses(), ElementsAre(260)); // 80 + 80 + 100
}

TEST_F(CaptureTest, NoTargetCopyStartsAfterTheReleaseAndMarkerWaits) {
  watch_presses();
  ASSERT_TRUE(capture_selected_text(desktop_services(), std::nullopt).has_value());
  EXPECT_THAT(control_presses(), ElementsAre(120, 435)); // the second copy after read 2
  EXPECT_TRUE(desktop.raised().empty());
}

TEST_F(CaptureTest, FailuresEndTheCaptureAndLeaveTheClipboardAsItWas) {
  const struct {
    const char *name;
    std::function<void(CaptureTest &)> arrange;
    std::string error;
    bool keys_sent;
  } kCases[] = {
      {"no keyboard", [](CaptureTest &t) { t.keys->fail_creation("no XTEST"); }, "no XTEST", false},
      {"Control refused", [](CaptureTest &t) { t.keys->fail("press control", "refused"); },
       "refused", false},
      {"C refused", [](CaptureTest &t) { t.keys->fail("click c", "no C"); }, "no C", true},
      {"marker not written",
       [](CaptureTest &t) { t.clipboard.fail_writes("held by another program"); },
       "held by another program", false},
      {"clipboard not kept",
       [](CaptureTest &t) { t.clipboard.fail_snapshots("The clipboard did not answer in time."); },
       "The clipboard did not answer in time.", false},
      {"target gone", [](CaptureTest &t) { t.desktop.remove_window(kEditor); },
       std::string(host::kTargetGoneError), false},
      {"target stays behind",
       [](CaptureTest &t) {
         t.desktop.add_window(9);
         t.desktop.set_foreground(9);
         t.desktop.set_raise_works(false);
       },
       std::string(host::kTargetNotInFrontError), false},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    auto captured = capture_selected_text(desktop_services(), kEditor);
    ASSERT_FALSE(captured);
    EXPECT_EQ(captured.error(), c.error);
    EXPECT_EQ(clipboard.text(), "earlier");
    const auto log = keys->entries();
    EXPECT_EQ(std::count(log.begin(), log.end(), "press control") > 0, c.keys_sent);
    // Control never stays down.
    bool down = false;
    for (const auto &entry : log)
      down = entry == "press control" ? true : entry == "release control" ? false : down;
    EXPECT_FALSE(down);
    // Back to a working desktop for the next case.
    keys->clear();
    keys->fail_creation(std::nullopt);
    clipboard.fail_writes(std::nullopt);
    clipboard.fail_snapshots(std::nullopt);
    desktop.set_raise_works(true);
    desktop.add_window(kEditor);
    desktop.set_foreground(kEditor);
  }
}

TEST_F(CaptureTest, ContentsWithoutTextComeBackAndFailedReadsAreMisses) {
  clipboard.set_image("\x89PNG...");
  clipboard.fail_reads("The clipboard holds no text.");
  auto captured = capture_selected_text(desktop_services(), kEditor);
  ASSERT_TRUE(captured);
  EXPECT_EQ(*captured, "");
  EXPECT_EQ(clipboard.image(), "\x89PNG...");
  EXPECT_EQ(clipboard.text(), std::nullopt);
}

// The program's end closes the gate at any step of a capture: the capture stops there, and
// the clipboard holds the user's text again when the gate settles, also once a copy already
// asked for has landed.
TEST_F(CaptureTest, TheEndStopsACaptureAndTheClipboardComesBack) {
  const struct {
    const char *name;
    std::chrono::milliseconds closes; // after the capture starts (fast timings, a target)
    std::optional<std::chrono::milliseconds> lands; // the copy, after each C; none: never
    std::expected<std::string, std::string> result;
    int copy_shortcuts;
    std::size_t marker_writes;
  } kCases[] = {
      {"before the marker", 60ms, 0ms, std::unexpected(std::string(CAPTURE_STOPPED)), 0, 0},
      {"before the copy", 120ms, 0ms, std::unexpected(std::string(CAPTURE_STOPPED)), 0, 1},
      {"copy on its way", 200ms, 250ms, std::unexpected(std::string(CAPTURE_STOPPED)), 1, 1},
      {"copy never lands", 200ms, std::nullopt, std::unexpected(std::string(CAPTURE_STOPPED)), 1,
       1},
      {"both copies on their way", 700ms, 400ms, std::unexpected(std::string(CAPTURE_STOPPED)), 2,
       2},
      {"second copy on its way", 800ms, 400ms, "slow", 2, 2},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    clipboard.set_text("earlier");
    keys->clear();
    const std::size_t writes_before = clipboard.writes().size();
    keys->on_entry([&, c](const std::string &entry) {
      if (entry == "click c" && c.lands)
        clock_.run_after(*c.lands, [&] { clipboard.set_text("slow"); }).detach();
    });
    ai::CaptureGate gate;
    std::optional<std::string> when_settled;
    auto closing = clock_.run_after(
        c.closes, [&] { gate.close([&] { when_settled = clipboard.text().value_or(""); }); });
    ai::AiServices s = desktop_services();
    s.captures = &gate;
    EXPECT_EQ(capture_selected_text(s, kEditor), c.result);
    EXPECT_EQ(when_settled, "earlier");
    clock_.advance(2s); // copies still on their way land
    EXPECT_EQ(clipboard.text(), "earlier");
    const auto log = keys->entries();
    EXPECT_EQ(std::count(log.begin(), log.end(), "click c"), c.copy_shortcuts);
    const auto writes = clipboard.writes();
    EXPECT_EQ(std::count(writes.begin() + writes_before, writes.end(), CAPTURE_SENTINEL),
              c.marker_writes);
  }
}

// After the end no capture starts, and the gate settles at once when none runs.
TEST_F(CaptureTest, NoCaptureStartsAfterTheEnd) {
  ai::CaptureGate gate;
  bool settled = false;
  gate.close([&] { settled = true; });
  EXPECT_TRUE(settled);
  ai::AiServices s = desktop_services();
  s.captures = &gate;
  EXPECT_EQ(capture_selected_text(s, kEditor), std::unexpected(std::string(CAPTURE_STOPPED)));
  EXPECT_TRUE(keys->entries().empty());
  EXPECT_TRUE(clipboard.writes().empty());
}

// A terminal would turn Control+C into an interrupt of its program: its own selection is
// read instead, with no key sent and the clipboard untouched, as the target or, without
// one, as the window in front.
TEST_F(CaptureTest, TerminalsGiveTheirOwnSelectionWithoutAKey) {
  constexpr host::NativeWindow kTerminal = 0x5c0000e;
  constexpr host::NativeWindow kBrowser = 0x6200003;
  desktop.add_window(kTerminal);
  desktop.add_window(kBrowser);
  copies_on_control_c("copied");
  const struct {
    const char *name;
    std::vector<std::string> classes;
    std::optional<host::NativeWindow> target; // none: the terminal is in front
    std::optional<host::NativeWindow> owner;  // of the selection
    std::string expected;
    bool copy_shortcut;
  } kCases[] = {
      {"xterm", {"xterm", "XTerm"}, kTerminal, kTerminal, "ls -la", false},
      {"in front",
       {"gnome-terminal-server", "Gnome-terminal"},
       std::nullopt,
       kTerminal,
       "ls -la",
       false},
      {"listed by name", {"Alacritty", "Alacritty"}, kTerminal, kTerminal, "ls -la", false},
      {"another program's selection", {"urxvt", "URxvt"}, kTerminal, kBrowser, "", false},
      {"no selection", {"konsole", "konsole"}, kTerminal, std::nullopt, "", false},
      {"not a terminal", {"mousepad", "Mousepad"}, kTerminal, kTerminal, "copied", true},
      {"no class", {}, kTerminal, kTerminal, "copied", true},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    desktop.set_window_class(kTerminal, c.classes);
    desktop.set_foreground(kTerminal);
    clipboard.set_text("earlier");
    clipboard.set_selection(c.owner, "  ls -la\n");
    keys->clear();
    auto captured = capture_selected_text(desktop_services(), c.target);
    ASSERT_TRUE(captured) << captured.error();
    EXPECT_EQ(*captured, c.expected);
    const auto log = keys->entries();
    EXPECT_EQ(std::count(log.begin(), log.end(), "click c") > 0, c.copy_shortcut);
    EXPECT_EQ(clipboard.text(), "earlier");
  }
  // A selection that cannot be read is the capture's error, still without a key.
  desktop.set_window_class(kTerminal, {"xterm", "XTerm"});
  keys->clear();
  clipboard.fail_reads("The selection's owner did not answer.");
  auto failed = capture_selected_text(desktop_services(), kTerminal);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "The selection's owner did not answer.");
  EXPECT_TRUE(keys->entries().empty());
}

TEST_F(CaptureTest, PasteFocusesTheTargetThenSendsControlV) {
  watch_presses();
  ASSERT_TRUE(paste_into_window(desktop_services(), kEditor).has_value());
  EXPECT_THAT(keys->entries(),
              ElementsAre("create", "press control", "click v", "release control", "drop"));
  EXPECT_THAT(desktop.raised(), ElementsAre(kEditor));
  EXPECT_THAT(control_presses(), ElementsAre(100));
  EXPECT_EQ(elapsed(), 160);

  // No target: straight to the keys, to whatever has the focus.
  keys->clear();
  presses_.clear();
  start_ = clock_.now();
  ASSERT_TRUE(paste_into_window(desktop_services(), std::nullopt).has_value());
  EXPECT_THAT(control_presses(), ElementsAre(0));

  // A V that fails still lets Control go, and is the answer.
  keys->clear();
  keys->fail("click v", "no V");
  auto failed = paste_into_window(desktop_services(), kEditor);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "no V");
  EXPECT_THAT(keys->entries(),
              ElementsAre("create", "press control", "click v failed", "release control", "drop"));

  // A target that is gone gets no keys at all.
  keys->clear();
  desktop.remove_window(kEditor);
  auto gone = paste_into_window(desktop_services(), kEditor);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().text, host::kTargetGoneError);
  EXPECT_EQ(gone.error().kind, PasteFailure::Kind::failed);
  EXPECT_THAT(keys->entries(), ElementsAre("create", "drop"));
}

// A terminal's Control+V reaches its program as a literal ^V: a terminal gets its own
// paste key, as the target or, without one, as the window in front; one without a key
// for the clipboard gets no key at all, and the paste says so.
TEST_F(CaptureTest, TerminalsGetTheirOwnPasteKeyOrNone) {
  constexpr host::NativeWindow kTerminal = 0x5c0000e;
  desktop.add_window(kTerminal);
  const std::vector<std::string> kShiftControlV = {"create",  "press control", "press shift",
                                                   "click v", "release shift", "release control",
                                                   "drop"};
  const struct {
    const char *name;
    std::vector<std::string> classes;
    std::optional<host::NativeWindow> target; // none: the terminal is in front
    std::string failing;                      // a key event that fails
    std::vector<std::string> entries;
    std::optional<PasteFailure::Kind> failure;
  } kCases[] = {
      {"gnome-terminal",
       {"gnome-terminal-server", "Gnome-terminal"},
       kTerminal,
       "",
       kShiftControlV,
       std::nullopt},
      {"in front", {"kitty", "kitty"}, std::nullopt, "", kShiftControlV, std::nullopt},
      {"shift refused",
       {"konsole", "konsole"},
       kTerminal,
       "press shift",
       {"create", "press control", "press shift failed", "release control", "drop"},
       PasteFailure::Kind::failed},
      {"xterm", {"xterm", "XTerm"}, kTerminal, "", {}, PasteFailure::Kind::no_paste_key},
      {"xterm in front",
       {"xterm", "XTerm"},
       std::nullopt,
       "",
       {},
       PasteFailure::Kind::no_paste_key},
      {"not a terminal",
       {"mousepad", "Mousepad"},
       kTerminal,
       "",
       {"create", "press control", "click v", "release control", "drop"},
       std::nullopt},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    desktop.set_window_class(kTerminal, c.classes);
    desktop.set_foreground(kTerminal);
    keys->clear();
    if (!c.failing.empty())
      keys->fail(c.failing, "XTest refused " + c.failing);
    auto pasted = paste_into_window(desktop_services(), c.target);
    EXPECT_EQ(keys->entries(), c.entries);
    if (!c.failure) {
      EXPECT_TRUE(pasted.has_value()) << pasted.error().text;
      continue;
    }
    ASSERT_FALSE(pasted);
    EXPECT_EQ(pasted.error().kind, *c.failure);
    EXPECT_EQ(pasted.error().text,
              c.failing.empty() ? std::string(NO_PASTE_KEY) : "XTest refused " + c.failing);
  }
}

} // namespace
} // namespace tovk::ai
