// Text for system-wide typing. Where the focused application edits its text through the
// accessibility bus, the characters before the caret are replaced there, by code points:
// toolkits' own Backspace may erase a whole Bangla syllable (a letter with its vowel sign)
// at once, which would make the count of Backspaces wrong. Elsewhere keystrokes go out
// through XTest. Every key it types, Backspace and Enter
// included, goes out on a spare keycode (one with no symbols in the layout) mapped to the
// needed symbol, so the keyboard hook, which grabs the layout's own keys, never sees it.
// Clients take in a changed keymap some time after the change, so the keys of Bangla and
// the editing keys are mapped once when typing starts, and a key mapped later is typed only
// after a short settle. Mappings stay for the injector's life (a mapping taken back right
// after its keys could be read too late); the least recently used keycode is reused when
// all are taken.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "base/utf8.h"
#include "host/event_loop.h"
#include "host/linux/atspi_focus.h"
#include "host/linux/x11_connection.h"
#include "host/linux/x11_error_trap.h"
#include "host/linux/x11_injection_codes.h"
#include "host/system_typing.h"
#include "host/text_injector.h"

namespace tovk::host {

namespace {

using linux_host::DisplayPtr;

// A keycode handed to another symbol may still be read with its old one by a slow client.
constexpr auto kReuseSettle = std::chrono::milliseconds(30);
constexpr auto kMapSettle = std::chrono::milliseconds(30);
// Keycodes left free for symbols outside the set mapped at start (emoji, Latin letters).
constexpr std::size_t kKeepFree = 24;
constexpr auto kRestoreDelay = std::chrono::milliseconds(60);
// How long the loop thread may take to pick up a replacement before keys are typed instead.
// Generous: typed keys are the worse path, since a toolkit's Backspace may take back only
// part of a character that has a decomposition (GTK leaves ে of ো, য of য়).
constexpr auto kLoopPickUp = std::chrono::milliseconds(1000);
// How long typed keys are waited for in the application's text before a bus edit.
constexpr auto kTypedShown = std::chrono::milliseconds(500);
// The same for a key that only moves the caret (it may be at the text's end already).
constexpr auto kKeyShown = std::chrono::milliseconds(200);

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
                                         long pid) {
  auto job = std::make_shared<LoopReplacement>();
  loop.post([job, erase, text = std::move(text), pid] {
    {
      std::lock_guard lock(job->mutex);
      if (job->abandoned)
        return;
      job->started = true;
    }
    const auto result = linux_host::atspi_replace_before_caret(erase, text, pid);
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

KeySym keysym_of(char32_t c) {
  if (c == U'\n' || c == U'\r')
    return XK_Return;
  if (c == U'\t')
    return XK_Tab;
  if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
    return NoSymbol;
  if (c < 0x100)
    return static_cast<KeySym>(c);
  return static_cast<KeySym>(0x01000000 | c);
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
  X11TextTarget(DisplayPtr display, std::vector<KeyCode> spare, EventLoop *loop)
      : display_(std::move(display)), trap_(display_.get()), spare_(std::move(spare)), loop_(loop) {
    net_pid_ = XInternAtom(display_.get(), "_NET_WM_PID", False);
    for (KeyCode code : spare_) {
      linux_host::injection_keycodes()[code].store(true);
      free_.push_back(code);
    }
    std::vector<KeySym> common = {XK_BackSpace, XK_Return, XK_space};
    for (char32_t c = 0x0981; c <= 0x09FA; ++c)
      if (is_assigned_bangla(c))
        common.push_back(keysym_of(c));
    common.push_back(keysym_of(0x200C));
    common.push_back(keysym_of(0x200D));
    // The keys the hook may keep back and hand over to be typed after the word's text.
    for (KeySym sym :
         {XK_comma,  XK_period, XK_Tab,   XK_Left,  XK_Right,     XK_Home,       XK_End,
          XK_Delete, XK_Escape, XK_Up,    XK_Down,  XK_semicolon, XK_apostrophe, XK_question,
          XK_exclam, XK_minus,  XK_slash, XK_colon, XK_quotedbl,  XK_parenleft,  XK_parenright})
      common.push_back(sym);
    std::map<KeySym, KeyCode> none;
    for (KeySym sym : common) {
      if (free_.size() <= kKeepFree)
        break;
      code_for(sym, none);
    }
    settle_if_mapped();
  }

  ~X11TextTarget() override {
    Display *d = display_.get();
    XSync(d, False);
    if (!mapped_.empty()) {
      std::this_thread::sleep_for(kRestoreDelay);
      for (const auto &[sym, code] : mapped_)
        set_mapping(code, NoSymbol);
    }
    XSync(d, False);
    for (KeyCode code : spare_)
      linux_host::injection_keycodes()[code].store(false);
  }

  Edit replace(std::size_t erase, std::u32string_view text) override {
    if (!loop_)
      return Edit::unavailable;
    const long pid = focused_pid();
    if (pid <= 0)
      return Edit::unavailable;
    switch (replace_on_loop(*loop_, erase, utf8::to_utf8(text), pid)) {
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

  void wait_typed() override {
    XSync(display_.get(), False);
    const std::string typed = std::exchange(last_typed_, {});
    const std::optional<int> caret = std::exchange(caret_before_key_, std::nullopt);
    if (!loop_ || (typed.empty() && !caret))
      return;
    const long pid = focused_pid();
    if (pid <= 0)
      return;
    if (typed.empty()) {
      // A key that moves the caret (Backspace, an arrow): until the caret moved.
      const auto deadline = std::chrono::steady_clock::now() + kKeyShown;
      while (std::chrono::steady_clock::now() < deadline) {
        const auto now = call_on_loop<std::optional<int>>(
            *loop_, [pid] { return linux_host::atspi_caret_offset(pid); }, std::nullopt);
        if (!now || *now != *caret)
          return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return;
    }
    // The server has the keys; the application shows them once it has handled them.
    const std::size_t count = utf8::count_scalars(typed);
    const auto deadline = std::chrono::steady_clock::now() + kTypedShown;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto before = call_on_loop<std::optional<std::string>>(
          *loop_, [count, pid] { return linux_host::atspi_text_before_caret(count, pid); },
          std::nullopt);
      if (!before || *before == typed)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void type_keys(std::size_t backspaces, std::u32string_view text, bool enter) override {
    last_typed_ = enter ? std::string() : utf8::to_utf8(text);
    send_keys({}, backspaces, text, enter);
  }

  void type_key(std::uint32_t native) override {
    const KeySym sym = static_cast<KeySym>(native);
    last_typed_.clear();
    caret_before_key_.reset();
    char32_t c = 0;
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff))
      c = static_cast<char32_t>(sym);
    else if ((sym & 0xff000000) == 0x01000000)
      c = static_cast<char32_t>(sym & 0x00ffffff);
    if (c != 0) {
      last_typed_ = utf8::to_utf8(std::u32string(1, c));
    } else if (loop_ && (sym == XK_BackSpace || sym == XK_Left || sym == XK_Right ||
                         sym == XK_Home || sym == XK_End)) {
      if (const long pid = focused_pid(); pid > 0)
        caret_before_key_ = call_on_loop<std::optional<int>>(
            *loop_, [pid] { return linux_host::atspi_caret_offset(pid); }, std::nullopt);
    }
    send_keys(sym, 0, {}, false);
  }

private:
  // `first` (a keysym, or none), Backspaces, the text, then Enter.
  void send_keys(KeySym first, std::size_t backspaces, std::u32string_view text, bool enter) {
    std::vector<KeySym> keys;
    if (first != NoSymbol)
      keys.push_back(first);
    keys.insert(keys.end(), backspaces, XK_BackSpace);
    for (char32_t c : text)
      if (KeySym sym = keysym_of(c); sym != NoSymbol)
        keys.push_back(sym);
    if (enter)
      keys.push_back(XK_Return);
    Display *d = display_.get();
    std::size_t start = 0;
    while (start < keys.size()) {
      // As many keys as the spare keycodes can carry at once (all, but for huge alphabets).
      std::map<KeySym, KeyCode> batch;
      std::size_t end = start;
      for (; end < keys.size(); ++end) {
        if (batch.contains(keys[end]))
          continue;
        if (batch.size() == spare_.size())
          break;
        auto code = code_for(keys[end], batch);
        if (!code)
          break;
        batch[keys[end]] = *code;
      }
      if (end == start)
        return;
      settle_if_mapped();
      for (std::size_t i = start; i < end; ++i) {
        XTestFakeKeyEvent(d, batch[keys[i]], True, CurrentTime);
        XTestFakeKeyEvent(d, batch[keys[i]], False, CurrentTime);
      }
      XFlush(d);
      start = end;
    }
    trap_.sync_and_take();
  }

  // The process of the window with the keyboard focus (from its window or a parent's
  // _NET_WM_PID); 0 when unknown.
  long focused_pid() {
    Display *d = display_.get();
    Window window = 0;
    int revert = 0;
    XGetInputFocus(d, &window, &revert);
    for (int depth = 0; depth < 8 && window != None && window != PointerRoot; ++depth) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char *data = nullptr;
      long pid = 0;
      if (XGetWindowProperty(d, window, net_pid_, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                             &after, &data) == Success &&
          data && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
      if (data)
        XFree(data);
      if (pid > 0)
        return pid;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned n = 0;
      if (!XQueryTree(d, window, &root, &parent, &children, &n))
        break;
      if (children)
        XFree(children);
      if (parent == root)
        break;
      window = parent;
    }
    trap_.sync_and_take();
    return 0;
  }

  // The keycode carrying `sym`, mapping a spare one when needed; none when every spare
  // keycode is in use by this batch.
  std::optional<KeyCode> code_for(KeySym sym, const std::map<KeySym, KeyCode> &batch) {
    if (auto it = mapped_.find(sym); it != mapped_.end()) {
      touch(it->second);
      return it->second;
    }
    KeyCode code = 0;
    if (!free_.empty()) {
      code = free_.front();
      free_.pop_front();
    } else {
      auto victim = std::find_if(used_.begin(), used_.end(), [&](KeyCode c) {
        return std::none_of(batch.begin(), batch.end(), [&](auto &p) { return p.second == c; });
      });
      if (victim == used_.end())
        return std::nullopt;
      code = *victim;
      used_.erase(victim);
      std::erase_if(mapped_, [&](auto &p) { return p.second == code; });
      XSync(display_.get(), False);
      std::this_thread::sleep_for(kReuseSettle);
    }
    set_mapping(code, sym);
    mapped_[sym] = code;
    used_.push_back(code);
    newly_mapped_ = true;
    return code;
  }

  void settle_if_mapped() {
    if (!newly_mapped_)
      return;
    newly_mapped_ = false;
    XSync(display_.get(), False);
    std::this_thread::sleep_for(kMapSettle);
  }

  void touch(KeyCode code) {
    used_.remove(code);
    used_.push_back(code);
  }

  void set_mapping(KeyCode code, KeySym sym) {
    KeySym row[2] = {sym, sym};
    XChangeKeyboardMapping(display_.get(), code, 2, row, 1);
  }

  DisplayPtr display_;
  linux_host::X11ErrorTrap trap_;
  std::vector<KeyCode> spare_;
  std::list<KeyCode> free_;
  std::list<KeyCode> used_; // least recently used first
  std::map<KeySym, KeyCode> mapped_;
  bool newly_mapped_ = false;
  EventLoop *loop_;
  Atom net_pid_ = 0;
  std::string last_typed_; // the text of the last keys typed, until they are waited for
  std::optional<int> caret_before_key_; // before a key that moves the caret, until then
};

} // namespace

std::vector<KeyCode> linux_host::spare_keycodes(Display *d) {
  int min = 0, max = 0;
  XDisplayKeycodes(d, &min, &max);
  int per = 0;
  KeySym *map = XGetKeyboardMapping(d, KeyCode(min), max - min + 1, &per);
  std::vector<KeyCode> spare;
  if (!map)
    return spare;
  for (int code = max; code >= min; --code) {
    const KeySym *row = map + (code - min) * per;
    if (std::all_of(row, row + per, [](KeySym s) { return s == NoSymbol; }))
      spare.push_back(KeyCode(code));
  }
  XFree(map);
  return spare;
}

KeystrokeInjectorFactory make_platform_injector_factory(EventLoop *loop) {
  return [loop]() -> std::expected<std::unique_ptr<KeystrokeInjector>, std::string> {
    auto display = linux_host::open_x_display();
    if (!display)
      return std::unexpected(display.error());
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display->get(), &event_base, &error_base, &major, &minor))
      return std::unexpected(
          std::string("Synthetic input is not available: the X server lacks XTEST."));
    auto spare = linux_host::spare_keycodes(display->get());
    if (spare.size() < 4)
      return std::unexpected(std::string("No free key is left to type Bangla with."));
    return std::make_unique<EditingInjector>(
        std::make_unique<X11TextTarget>(std::move(*display), std::move(spare), loop));
  };
}

} // namespace tovk::host
