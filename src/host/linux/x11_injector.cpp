// Text for system-wide typing. Where the focused application edits its text through the
// accessibility bus, the characters before the caret are replaced there, by code points:
// toolkits' own Backspace may erase a whole Bangla syllable (a letter with its vowel sign)
// at once, which would make the count of Backspaces wrong. Elsewhere keystrokes go out
// through the typist (Backspace and Enter included, on spare keycodes the hook never
// sees). The keys of Bangla and the editing keys are mapped once when typing starts; once
// the application shows what was typed, the typist may remap those keycodes at once.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "base/utf8.h"
#include "host/event_loop.h"
#include "host/linux/atspi_focus.h"
#include "host/linux/x11_connection.h"
#include "host/linux/x11_error_trap.h"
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
      : display_(std::move(display)), trap_(display_.get()), typist_(display_.get()),
        loop_(loop) {
    net_pid_ = XInternAtom(display_.get(), "_NET_WM_PID", False);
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
      if (!before)
        return;
      if (*before == typed) {
        typist_.keys_seen();
        return;
      }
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
      if (KeySym sym = linux_host::keysym_for_char(c); sym != NoSymbol)
        keys.push_back(sym);
    if (enter)
      keys.push_back(XK_Return);
    typist_.type(keys);
  }

  // The process of the window with the keyboard focus (from its window or a parent's
  // _NET_WM_PID); 0 when unknown. A window's process is read once.
  long focused_pid() {
    Display *d = display_.get();
    Window window = 0;
    int revert = 0;
    XGetInputFocus(d, &window, &revert);
    if (window == pid_window_ && window != None)
      return pid_;
    const long pid = process_of(window);
    if (pid > 0) {
      pid_window_ = window;
      pid_ = pid;
    }
    return pid;
  }

  long process_of(Window window) {
    Display *d = display_.get();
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

  DisplayPtr display_;
  linux_host::X11ErrorTrap trap_;
  linux_host::X11Typist typist_;
  EventLoop *loop_;
  Atom net_pid_ = 0;
  Window pid_window_ = None; // the focus window last seen, and its process
  long pid_ = 0;
  std::string last_typed_; // the text of the last keys typed, until they are waited for
  std::optional<int> caret_before_key_; // before a key that moves the caret, until then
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
