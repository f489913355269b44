// Text for system-wide typing. Where the focused application edits its text through the
// accessibility bus, the characters before the caret are replaced there, by code points:
// toolkits' own Backspace may erase a whole Bangla syllable (a letter with its vowel sign)
// at once, or only part of a sign, which would make the count of Backspaces wrong.
// Elsewhere keystrokes go out through the typist (on spare keycodes the hook never sees):
// the word whole once it ends (see EditingInjector), and the keys the user passed. The
// keys of Bangla and the editing keys are mapped once when typing starts; once the
// application shows what was typed, the typist may remap those keycodes at once.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "base/utf8.h"
#include "host/event_loop.h"
#include "host/linux/atspi_focus.h"
#include "host/linux/x11_connection.h"
#include "host/linux/x11_error_trap.h"
#include "host/linux/x11_keys.h"
#include "host/linux/x11_typist.h"
#include "host/system_typing.h"
#include "host/text_injector.h"

namespace tovk::host {

namespace {

using linux_host::DisplayPtr;

// Keycodes left free for symbols outside the set mapped at start (emoji, Latin letters).
constexpr std::size_t kKeepFree = 24;
// How long the loop thread may take to pick up a replacement before keys are typed instead.
// Generous: typed keys are the worse path, since a toolkit's Backspace may take back only
// part of a character that has a decomposition (GTK leaves ে of ো, য of য়).
constexpr auto kLoopPickUp = std::chrono::milliseconds(1000);
// How long typed keys are waited for in the application's text before a bus edit: a
// loaded desktop's application may take its time, and a bus edit sent sooner would land
// before them.
constexpr auto kTypedShown = std::chrono::milliseconds(1500);
// The same for a key whose effect is not known (Enter in a one-line entry moves nothing).
constexpr auto kKeyShown = std::chrono::milliseconds(500);
// How long keys wait for a shortcut the user is pressing (Control, Alt or Super held down)
// to be let go: typed meanwhile they would be the shortcut's own keys (Control with "."
// opens GTK 4's emoji chooser, which then takes the next words). A shortcut's modifier is
// held for a fraction of a second.
constexpr auto kShortcutRelease = std::chrono::milliseconds(2000);

// One replacement handed to the loop thread. Either the loop starts it before the relay
// gives up waiting, and the relay then waits for its end, or it never runs: the text is
// never put in twice.
struct LoopReplacement {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool abandoned = false;
  bool finished = false;
  linux_host::TextReplaced result = linux_host::TextReplaced::not_done;
};

linux_host::TextReplaced replace_on_loop(EventLoop &loop, std::size_t erase, std::string text,
                                         long pid, bool over_selection) {
  auto job = std::make_shared<LoopReplacement>();
  loop.post([job, erase, text = std::move(text), pid, over_selection] {
    {
      std::lock_guard lock(job->mutex);
      if (job->abandoned)
        return;
      job->started = true;
    }
    const auto result = linux_host::atspi_replace_before_caret(erase, text, pid, over_selection);
    std::lock_guard lock(job->mutex);
    job->result = result;
    job->finished = true;
    job->changed.notify_all();
  });
  std::unique_lock lock(job->mutex);
  if (!job->changed.wait_for(lock, kLoopPickUp, [&] { return job->started; })) {
    job->abandoned = true;
    return linux_host::TextReplaced::not_done;
  }
  job->changed.wait(lock, [&] { return job->finished; });
  return job->result;
}

// The assigned code points of the Bangla block.
bool is_assigned_bangla(char32_t c) {
  const std::pair<char32_t, char32_t> gaps[] = {
      {0x0984, 0x0984}, {0x098D, 0x098E}, {0x0991, 0x0992}, {0x09A9, 0x09A9}, {0x09B1, 0x09B1},
      {0x09B3, 0x09B5}, {0x09BA, 0x09BB}, {0x09C5, 0x09C6}, {0x09C9, 0x09CA}, {0x09CF, 0x09D6},
      {0x09D8, 0x09DB}, {0x09DE, 0x09DE}, {0x09E4, 0x09E5}};
  for (auto [from, to] : gaps)
    if (c >= from && c <= to)
      return false;
  return true;
}

class X11TextTarget final : public TextTarget {
public:
  X11TextTarget(DisplayPtr display, EventLoop *loop)
      : display_(std::move(display)), trap_(display_.get()), typist_(display_.get()), loop_(loop),
        masks_(linux_host::read_modifier_masks(display_.get())) {
    std::vector<KeySym> common = {XK_BackSpace, XK_Return, XK_space};
    for (char32_t c = 0x0981; c <= 0x09FA; ++c)
      if (is_assigned_bangla(c))
        common.push_back(linux_host::keysym_for_char(c));
    common.push_back(linux_host::keysym_for_char(0x200C));
    common.push_back(linux_host::keysym_for_char(0x200D));
    // The keys the hook may keep back and hand over to be typed after the word's text.
    for (KeySym sym :
         {XK_comma,  XK_period, XK_Tab,   XK_Left,  XK_Right,     XK_Home,       XK_End,
          XK_Delete, XK_Escape, XK_Up,    XK_Down,  XK_semicolon, XK_apostrophe, XK_question,
          XK_exclam, XK_minus,  XK_slash, XK_colon, XK_quotedbl,  XK_parenleft,  XK_parenright})
      common.push_back(sym);
    typist_.prepare(common, kKeepFree);
  }

  Edit replace(std::size_t erase, std::u32string_view text, bool over_selection) override {
    if (!loop_)
      return Edit::unavailable;
    const long pid = focused_pid();
    if (pid <= 0)
      return Edit::unavailable;
    switch (replace_on_loop(*loop_, erase, utf8::to_utf8(text), pid, over_selection)) {
    case linux_host::TextReplaced::done:
      return Edit::sent;
    case linux_host::TextReplaced::unanswered:
      return Edit::failed;
    case linux_host::TextReplaced::erased_only:
      return Edit::erased_only;
    case linux_host::TextReplaced::unfocused:
      return Edit::unfocused;
    case linux_host::TextReplaced::not_done:
      break;
    }
    return Edit::unavailable;
  }

  void expect(std::u32string_view text) override {
    std::vector<KeySym> keys;
    for (char32_t c : text)
      if (KeySym sym = linux_host::keysym_for_char(c); sym != NoSymbol)
        keys.push_back(sym);
    keys.push_back(XK_space);
    typist_.prepare(keys, 0, true);
  }

  std::uint64_t focus() override {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display_.get(), &window, &revert);
    return window == PointerRoot ? 0 : window;
  }

  char32_t character_of(std::uint32_t native) override {
    const KeySym sym = static_cast<KeySym>(native);
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
      return static_cast<char32_t>(sym);
    if ((sym & 0xff000000) == 0x01000000)
      return static_cast<char32_t>(sym & 0x00ffffff);
    return 0;
  }

  // Keys typed since the last wait are in once the caret has moved by them (and the text
  // before it ends with their text); a key whose effect is not known (Enter, an arrow,
  // Tab) once the caret has moved at all. A wait that runs out says so, and the keys stay
  // waited for: the next wait looks once more without waiting again.
  bool wait_typed() override {
    XSync(display_.get(), False);
    Run run = std::exchange(run_, {});
    if (!loop_ || !run.caret_before)
      return true;
    const long pid = focused_pid();
    if (pid <= 0)
      return true;
    const int before = *run.caret_before;
    const std::size_t count = utf8::count_scalars(run.text);
    const int expected = before - static_cast<int>(run.backspaces) + static_cast<int>(count);
    auto limit = run.other ? kKeyShown : kTypedShown;
    if (run.ran_out)
      limit = std::chrono::milliseconds(0);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      const auto now = call_on_loop<std::optional<int>>(
          *loop_, [pid] { return linux_host::atspi_caret_offset(pid); }, std::nullopt);
      if (!now)
        return true;
      const bool moved = run.other ? *now != before : *now == expected;
      if (moved) {
        if (run.text.empty() || run.other)
          return true;
        const auto shown = call_on_loop<std::optional<std::string>>(
            *loop_, [count, pid] { return linux_host::atspi_text_before_caret(count, pid); },
            std::nullopt);
        if (shown && *shown == run.text) {
          typist_.keys_seen();
          return true;
        }
      }
      if (std::chrono::steady_clock::now() >= deadline)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (true);
    run.ran_out = true;
    run_ = std::move(run);
    return false;
  }

  void type_keys(std::size_t backspaces, std::u32string_view text, bool enter) override {
    begin_run();
    run_.backspaces += backspaces;
    run_.text += utf8::to_utf8(text);
    run_.other = run_.other || enter;
    send_keys({}, backspaces, text, enter);
  }

  void type_key(std::uint32_t native) override {
    begin_run();
    if (const char32_t c = character_of(native); c != 0)
      run_.text += utf8::to_utf8(std::u32string(1, c));
    else if (native == XK_BackSpace && run_.text.empty() && !run_.other)
      ++run_.backspaces;
    else
      run_.other = true;
    send_keys(static_cast<KeySym>(native), 0, {}, false);
  }

private:
  // The keys typed since the last wait, and the caret before the first of them (none when
  // the focused text is not on the bus: nothing is edited there to wait for).
  struct Run {
    bool started = false;
    std::optional<int> caret_before;
    std::size_t backspaces = 0;
    std::string text;
    bool other = false;
    bool ran_out = false; // a wait for these keys ran out before they showed
  };

  void begin_run() {
    if (run_.started)
      return;
    run_.started = true;
    if (!loop_)
      return;
    if (const long pid = focused_pid(); pid > 0)
      run_.caret_before = call_on_loop<std::optional<int>>(
          *loop_, [pid] { return linux_host::atspi_caret_offset(pid); }, std::nullopt);
  }

  // `first` (a keysym, or none), Backspaces, the text, then Enter.
  void send_keys(KeySym first, std::size_t backspaces, std::u32string_view text, bool enter) {
    std::vector<KeySym> keys;
    if (first != NoSymbol)
      keys.push_back(first);
    keys.insert(keys.end(), backspaces, XK_BackSpace);
    for (char32_t c : text)
      if (KeySym sym = linux_host::keysym_for_char(c); sym != NoSymbol)
        keys.push_back(sym);
    if (enter)
      keys.push_back(XK_Return);
    wait_for_shortcut_release();
    typist_.type(keys);
  }

  void wait_for_shortcut_release() {
    const unsigned shortcut = ControlMask | masks_.alt | masks_.super;
    const auto deadline = std::chrono::steady_clock::now() + kShortcutRelease;
    XkbStateRec state{};
    while (XkbGetState(display_.get(), XkbUseCoreKbd, &state) == Success &&
           ((state.base_mods | state.latched_mods) & shortcut) != 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  // The process of the window with the keyboard focus, read afresh: X reuses the ids of
  // closed windows. 0 when unknown.
  long focused_pid() {
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display_.get(), &window, &revert);
    const long pid = linux_host::x11_window_pid(display_.get(), window);
    trap_.sync_and_take();
    return pid;
  }

  DisplayPtr display_;
  linux_host::X11ErrorTrap trap_;
  linux_host::X11Typist typist_;
  EventLoop *loop_;
  linux_host::ModifierMasks masks_;
  Run run_;
};

} // namespace

KeystrokeInjectorFactory make_platform_injector_factory(EventLoop *loop) {
  return [loop]() -> std::expected<std::unique_ptr<KeystrokeInjector>, std::string> {
    auto display = linux_host::open_typing_display();
    if (!display)
      return std::unexpected(display.error());
    if (linux_host::X11Typist(display->get()).capacity() < 4)
      return std::unexpected(std::string("No free key is left to type Bangla with."));
    return std::make_unique<EditingInjector>(
        std::make_unique<X11TextTarget>(std::move(*display), loop));
  };
}

} // namespace tovk::host
