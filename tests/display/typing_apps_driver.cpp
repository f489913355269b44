// Plays a user typing sentences into another program (a GTK, Qt or terminal application
// from Debian) beside the running program: focuses its window, switches Bangla typing on by
// the program's shortcut, types each sentence by XTest on the layout's own keys at a fixed
// pace and compares the application's text with what the engine chooses for each word
// (asked of an engine of its own, built from the same data). The text is read through the
// accessibility bus, from a file the application writes (a terminal running cat), or from
// a browser's log of its text area.
//   typing_apps_driver [--own TITLE] (--bus | --file PATH | --saved PATH | --console PATH)
//                      WINDOW_TITLE
//                      MS_PER_KEY ROUNDS
//                      SENTENCE...
// Prints one "sentence" line per typed sentence (ok=1 when exact), "in_place=N" with the
// number of letters seen in the text before their word ended, and a line "latency_us"
// with, for each key that changes the text, the time from its press until the text shows
// it (none with --saved, whose text is read only once a sentence is done). With --own,
// typing still on, it then turns on the Bangla switch of the composer in the program's
// window titled TITLE, types the first sentence there at 100 ms a key or slower and prints
// "own ok=1" when the composer holds what the engine chose.
// TOVK_DRIVER_HOLD_CONTROL_MS=N: Control is pressed right after each sentence's last key
// and held N ms, as a user starts a shortcut (Control+S) right after typing: what the
// program still owes of the sentence must not become the shortcut's keys.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <atspi/atspi.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "engine_choice.h"
#include "keyboard_keys.h"

using namespace std::chrono_literals;
using tovk::driver::EngineChoice;
using Clock = std::chrono::steady_clock;

namespace {

Display *d = nullptr;

void key(KeySym sym) {
  const KeyCode code = tovk::driver::keyboard_keycode(d, sym);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

KeySym sym_of(char c) {
  switch (c) {
  case ' ':
    return XK_space;
  case ',':
    return XK_comma;
  case '.':
    return XK_period;
  case '?':
    return XK_slash; // with Shift
  default:
    break;
  }
  if (c >= '0' && c <= '9')
    return XK_0 + (c - '0');
  return XK_a + (c - 'a');
}

// Types the character as a user does: '?' is Shift with the slash key.
void type_char(char c) {
  const bool shift = c == '?';
  const KeyCode shift_code = tovk::driver::keyboard_keycode(d, XK_Shift_L);
  if (shift)
    XTestFakeKeyEvent(d, shift_code, True, CurrentTime);
  key(sym_of(c));
  if (shift) {
    XTestFakeKeyEvent(d, shift_code, False, CurrentTime);
    XFlush(d);
  }
}

// The window's title: its _NET_WM_NAME, else its WM_NAME (a browser sets the first only).
std::string title_of(Window w) {
  char *name = nullptr;
  std::string out;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 8)
    out.assign(reinterpret_cast<char *>(data), count);
  if (data)
    XFree(data);
  if (out.empty() && XFetchName(d, w, &name) && name) {
    out = name;
    XFree(name);
  }
  return out;
}

// The first window at or below `w` whose title `fits`.
template <class Fits> Window find_where(Window w, const Fits &fits) {
  if (fits(title_of(w)))
    return w;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n))
    return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i)
    found = find_where(children[i], fits);
  if (children)
    XFree(children);
  return found;
}

// The client window whose title holds `part`.
Window find_window(Window w, const std::string &part) {
  return find_where(w, [&](const std::string &t) { return t.find(part) != std::string::npos; });
}

long pid_of(Window w) {
  const Atom net_pid = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(d, w, net_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
  if (data)
    XFree(data);
  return pid;
}

// Asks the window manager to bring the window forward with the keyboard focus.
void activate(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 2; // a pager's request: no focus-stealing checks
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}

// The editable text of an application, found on the accessibility bus; the first whose name
// holds `named`.
AtspiAccessible *find_editable(AtspiAccessible *node, int depth, const std::string &named) {
  if (!node || depth > 30)
    return nullptr;
  AtspiStateSet *states = atspi_accessible_get_state_set(node);
  const bool editable = states && atspi_state_set_contains(states, ATSPI_STATE_EDITABLE) &&
                        atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
  if (states)
    g_object_unref(states);
  bool name_fits = named.empty();
  if (editable && !name_fits) {
    gchar *name = atspi_accessible_get_name(node, nullptr);
    name_fits = name && std::string(name).find(named) != std::string::npos;
    g_free(name);
  }
  if (editable && name_fits) {
    if (AtspiText *t = atspi_accessible_get_text_iface(node)) {
      g_object_unref(t);
      return static_cast<AtspiAccessible *>(g_object_ref(node));
    }
  }
  const gint n = atspi_accessible_get_child_count(node, nullptr);
  for (gint i = 0; i < n && i < 200; ++i) {
    AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
    AtspiAccessible *found = find_editable(child, depth + 1, named);
    if (child)
      g_object_unref(child);
    if (found)
      return found;
  }
  return nullptr;
}

// The first object below `node` named `name` that can be pressed.
AtspiAccessible *find_pressable(AtspiAccessible *node, const std::string &name, int depth) {
  if (!node || depth > 40)
    return nullptr;
  gchar *own = atspi_accessible_get_name(node, nullptr);
  const bool same = own && name == own;
  g_free(own);
  if (same)
    if (AtspiAction *action = atspi_accessible_get_action_iface(node)) {
      g_object_unref(action);
      return static_cast<AtspiAccessible *>(g_object_ref(node));
    }
  const gint n = atspi_accessible_get_child_count(node, nullptr);
  for (gint i = 0; i < n && i < 300; ++i) {
    AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
    AtspiAccessible *found = find_pressable(child, name, depth + 1);
    if (child)
      g_object_unref(child);
    if (found)
      return found;
  }
  return nullptr;
}

AtspiAccessible *editable_of_process(long pid, const std::string &named = {}) {
  AtspiAccessible *desktop = atspi_get_desktop(0);
  const gint n = atspi_accessible_get_child_count(desktop, nullptr);
  AtspiAccessible *found = nullptr;
  for (gint i = 0; i < n && !found; ++i) {
    AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (app && static_cast<long>(atspi_accessible_get_process_id(app, nullptr)) == pid)
      found = find_editable(app, 0, named);
    if (app)
      g_object_unref(app);
  }
  g_object_unref(desktop);
  return found;
}

// The client window titled exactly `title`.
Window find_exact(Window w, const std::string &title) {
  return find_where(w, [&](const std::string &t) { return t == title; });
}

std::string text_of(AtspiAccessible *object) {
  AtspiText *text = atspi_accessible_get_text_iface(object);
  if (!text)
    return {};
  std::string out;
  GError *error = nullptr;
  const gint n = atspi_text_get_character_count(text, &error);
  if (!error) {
    gchar *all = atspi_text_get_text(text, 0, n, &error);
    if (all)
      out = all;
    g_free(all);
  }
  if (error)
    g_error_free(error);
  g_object_unref(text);
  return out;
}

// Where the application's text is read.
class Text {
public:
  virtual ~Text() = default;
  virtual std::string read() = 0;
  virtual void clear() = 0;
};

class BusText final : public Text {
public:
  explicit BusText(AtspiAccessible *object) : object_(object) {}
  std::string read() override { return text_of(object_); }
  void clear() override {
    if (AtspiEditableText *e = atspi_accessible_get_editable_text_iface(object_)) {
      if (atspi_editable_text_set_text_contents(e, "", nullptr)) {
        g_object_unref(e);
        return;
      }
      g_object_unref(e);
    }
    // A toolkit that edits no text over the bus (GTK 4): select all, then Delete.
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    key(XK_a);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    key(XK_Delete);
    for (auto end = Clock::now() + 2s; !read().empty() && Clock::now() < end;)
      std::this_thread::sleep_for(10ms);
  }

private:
  AtspiAccessible *object_;
};

// What a terminal's cat wrote after the point of the last clear.
class FileText final : public Text {
public:
  explicit FileText(std::string path) : path_(std::move(path)) {}
  std::string read() override { return whole().substr(std::min(from_, whole().size())); }
  void clear() override { from_ = whole().size(); }

private:
  std::string whole() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path_;
  std::size_t from_ = 0;
};

// What the application saved to a file on Control+S (an editor that shows no text on the
// bus, GTK 4's); cleared with Control+A and Delete. Read at the end of a sentence only.
class SavedText final : public Text {
public:
  explicit SavedText(std::string path) : path_(std::move(path)) {}
  std::string read() override {
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    key(XK_s);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(700ms);
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    if (!text.empty() && text.back() == '\n') // the editor's own line end
      text.pop_back();
    return text;
  }
  void clear() override {
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    key(XK_a);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    key(XK_Delete);
    std::this_thread::sleep_for(300ms);
  }

private:
  std::string path_;
};

// What a browser's text area holds, from the page's log: it writes the value as a console
// line "TEXT:<json string>" at each change (see fallback_typing_test.sh).
class ConsoleText final : public Text {
public:
  explicit ConsoleText(std::string path) : path_(std::move(path)) {}
  std::string read() override {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string log = s.str();
    const std::string marker = "\"TEXT:";
    const auto at = log.rfind(marker);
    if (at == std::string::npos)
      return {};
    std::string out;
    for (std::size_t i = at + marker.size(); i < log.size() && log[i] != '"'; ++i) {
      if (log[i] == '\\' && i + 1 < log.size()) {
        const char n = log[++i];
        if (n == 'u' && i + 4 < log.size()) {
          out += static_cast<char>(std::stoi(log.substr(i + 1, 4), nullptr, 16));
          i += 4;
        } else {
          out += n == 'n' ? '\n' : n;
        }
        continue;
      }
      out += log[i];
    }
    return out;
  }
  void clear() override {
    const KeyCode control = tovk::driver::keyboard_keycode(d, XK_Control_L);
    XTestFakeKeyEvent(d, control, True, CurrentTime);
    key(XK_a);
    XTestFakeKeyEvent(d, control, False, CurrentTime);
    key(XK_Delete);
    for (auto end = Clock::now() + 2s; !read().empty() && Clock::now() < end;)
      std::this_thread::sleep_for(10ms);
  }

private:
  std::string path_;
};

} // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string file, own;
  bool saved = false, console = false;
  if (args.size() >= 2 && args[0] == "--own") {
    own = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() >= 2 && args[0] == "--file") {
    file = args[1];
    args.erase(args.begin(), args.begin() + 2);
  } else if (args.size() >= 2 && args[0] == "--console") {
    file = args[1];
    console = true;
    args.erase(args.begin(), args.begin() + 2);
  } else if (args.size() >= 2 && args[0] == "--saved") {
    file = args[1];
    saved = true;
    args.erase(args.begin(), args.begin() + 2);
  } else if (!args.empty() && args[0] == "--bus") {
    args.erase(args.begin());
  } else {
    args.clear();
  }
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: typing_apps_driver (--bus | --file PATH) WINDOW_TITLE "
                         "MS_PER_KEY ROUNDS SENTENCE...\n");
    return 2;
  }
  const std::string title = args[0];
  const auto pace = std::chrono::milliseconds(std::stoi(args[1]));
  const int rounds = std::stoi(args[2]);
  const std::vector<std::string> sentences(args.begin() + 3, args.end());
  // Off the bus a word shows once it ends; on it, at each key.
  const bool whole_words = !file.empty();
  const char *hold_env = std::getenv("TOVK_DRIVER_HOLD_CONTROL_MS");
  const auto hold_control = std::chrono::milliseconds(hold_env ? std::atoi(hold_env) : 0);

  const tovk::driver::AutoRepeatOff no_repeat;
  d = XOpenDisplay(nullptr);
  if (!d)
    return 1;
  // The walk for the window reads other clients' windows, which may go meanwhile (a
  // browser's short-lived ones): such a window is passed over, not a reason to exit.
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  const EngineChoice choice("tovk-apps");
  if (!choice.ok()) {
    std::printf("engine=missing\n");
    return 1;
  }

  Window window = 0;
  for (auto end = Clock::now() + 60s; !window && Clock::now() < end;
       std::this_thread::sleep_for(100ms))
    window = find_window(DefaultRootWindow(d), title);
  if (!window) {
    std::printf("window=missing\n");
    return 1;
  }
  activate(window);
  std::this_thread::sleep_for(1000ms);

  std::unique_ptr<Text> text;
  if (saved) {
    text = std::make_unique<SavedText>(file);
  } else if (console) {
    text = std::make_unique<ConsoleText>(file);
  } else if (whole_words) {
    text = std::make_unique<FileText>(file);
  } else {
    atspi_init();
    AtspiAccessible *editable = nullptr;
    for (auto end = Clock::now() + 30s; !editable && Clock::now() < end;
         std::this_thread::sleep_for(200ms))
      editable = editable_of_process(pid_of(window));
    if (!editable) {
      std::printf("text=missing\n");
      return 1;
    }
    text = std::make_unique<BusText>(editable);
  }

  // What the text should read after each key, worked out before typing starts.
  std::vector<std::vector<std::string>> expectations;
  for (const std::string &sentence : sentences) {
    std::vector<std::string> expected;
    std::string committed, word;
    for (char c : sentence) {
      if (c >= 'a' && c <= 'z') {
        word += c;
        expected.push_back(whole_words ? committed : committed + choice(word));
        continue;
      }
      // A space commits the word; other keys end it and pass as typed.
      if (!word.empty())
        committed += choice(word);
      word.clear();
      committed += c;
      expected.push_back(committed);
    }
    expectations.push_back(std::move(expected));
  }

  // Typing is on once a word comes out in Bangla; a loaded machine may not have taken the
  // shortcut in yet.
  const std::string probe = choice("a") + " ";
  bool on = false;
  for (int attempt = 0; attempt < 5 && !on; ++attempt) {
    text->clear();
    key(XK_F12);
    std::this_thread::sleep_for(1500ms);
    key(XK_a);
    key(XK_space);
    for (auto end = Clock::now() + 5s; !on && Clock::now() < end; std::this_thread::sleep_for(20ms))
      on = text->read() == probe;
    if (!on) {
      // Typing was off (the letter passed) or the probe is still under way: start over.
      std::this_thread::sleep_for(1000ms);
      if (text->read() == probe)
        on = true;
    }
  }
  if (!on) {
    std::printf("typing=off text=\"%s\"\n", text->read().c_str());
    return 1;
  }
  text->clear();
  std::this_thread::sleep_for(300ms);

  std::vector<double> micros;
  std::size_t in_place = 0; // letters seen in the text before their word ended
  for (int round = 0; round < rounds; ++round)
    for (std::size_t s = 0; s < sentences.size(); ++s) {
      const auto &expected = expectations[s];
      text->clear();
      std::this_thread::sleep_for(200ms);
      std::vector<Clock::time_point> pressed;
      std::size_t next = 0; // the first key whose text has not shown yet
      auto poll = [&] {
        const std::string now = text->read();
        const auto at = Clock::now();
        for (std::size_t j = next; j < pressed.size(); ++j)
          if (now == expected[j]) {
            if (sentences[s][j] >= 'a' && sentences[s][j] <= 'z')
              ++in_place;
            // A saved text is read only after the sentence, through a save and its wait:
            // that time is the reading's, not the typing's.
            if (!saved && (j == 0 || expected[j] != expected[j - 1]))
              micros.push_back(std::chrono::duration<double, std::micro>(at - pressed[j]).count());
            next = j + 1;
            break;
          }
      };
      for (std::size_t k = 0; k < sentences[s].size(); ++k) {
        pressed.push_back(Clock::now());
        type_char(sentences[s][k]);
        // Control follows the sentence's last key at once.
        if (hold_control > 0ms && k + 1 == sentences[s].size())
          break;
        for (const auto until = pressed.back() + pace; Clock::now() < until;) {
          if (!saved)
            poll();
          std::this_thread::sleep_for(3ms);
        }
      }
      if (hold_control > 0ms) {
        const KeyCode control = tovk::driver::keyboard_keycode(d, XK_Control_L);
        XTestFakeKeyEvent(d, control, True, CurrentTime);
        XFlush(d);
        std::this_thread::sleep_for(hold_control);
        XTestFakeKeyEvent(d, control, False, CurrentTime);
        XFlush(d);
        // The shortcut is over before the text is read (an editor's by its own Control+S).
        std::this_thread::sleep_for(300ms);
      }
      for (auto end = Clock::now() + 3000ms; text->read() != expected.back() && Clock::now() < end;)
        std::this_thread::sleep_for(10ms);
      poll();
      const std::string got = text->read();
      const bool ok = got == expected.back();
      std::printf("sentence round=%d ok=%d typed=\"%s\" got=\"%s\"\n", round, ok ? 1 : 0,
                  sentences[s].c_str(), got.c_str());
      std::fflush(stdout);
    }
  std::printf("in_place=%zu\n", in_place);
  std::printf("latency_us");
  for (double us : micros)
    std::printf(" %.0f", us);
  std::printf("\n");
  std::fflush(stdout);

  if (!own.empty()) {
    // The program's own window composes Bangla itself: its keys must reach it as typed.
    atspi_init();
    const Window mine = find_exact(DefaultRootWindow(d), own);
    activate(mine);
    std::this_thread::sleep_for(1000ms);
    AtspiAccessible *field = nullptr;
    for (auto end = Clock::now() + 30s; mine && !field && Clock::now() < end;
         std::this_thread::sleep_for(200ms))
      field = editable_of_process(pid_of(mine), "composer");
    if (!field) {
      std::printf("own=missing\n");
      return 1;
    }
    auto focus_field = [&] {
      if (AtspiComponent *component = atspi_accessible_get_component_iface(field)) {
        atspi_component_grab_focus(component, nullptr);
        g_object_unref(component);
      }
      std::this_thread::sleep_for(500ms);
    };
    const std::string roman = sentences.front();
    std::string chosen, word;
    for (char c : roman) {
      if (c >= 'a' && c <= 'z') {
        word += c;
      } else {
        chosen += (word.empty() ? "" : choice(word)) + c;
        word.clear();
      }
    }
    // Typed once with the composer's own Bangla switch as it is, then again with it
    // turned the other way: one of each, in either order.
    auto type_and_wait = [&](const std::string &before) {
      for (char c : roman) {
        type_char(c);
        std::this_thread::sleep_for(std::max(pace, 100ms));
      }
      // The composer asks the engine over the page's bridge: a loaded machine takes its
      // time.
      for (auto end = Clock::now() + 15s; Clock::now() < end; std::this_thread::sleep_for(50ms))
        if (const std::string now = text_of(field); now == before + chosen || now == before + roman)
          break;
      return text_of(field);
    };
    // The composer's own Bangla switch is turned on, as the bar's switch turns it on with
    // typing; then the composer takes the engine's word with Space.
    AtspiAccessible *switch_ = nullptr;
    if (AtspiAccessible *desktop = atspi_get_desktop(0)) {
      const long pid = pid_of(mine);
      const gint n = atspi_accessible_get_child_count(desktop, nullptr);
      for (gint i = 0; i < n && !switch_; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && static_cast<long>(atspi_accessible_get_process_id(app, nullptr)) == pid)
          switch_ = find_pressable(app, "Bangla", 0);
        if (app)
          g_object_unref(app);
      }
      g_object_unref(desktop);
    }
    bool on = false;
    if (switch_) {
      AtspiStateSet *states = atspi_accessible_get_state_set(switch_);
      on = states && (atspi_state_set_contains(states, ATSPI_STATE_CHECKED) ||
                      atspi_state_set_contains(states, ATSPI_STATE_PRESSED));
      if (states)
        g_object_unref(states);
      if (!on)
        if (AtspiAction *action = atspi_accessible_get_action_iface(switch_)) {
          atspi_action_do_action(action, 0, nullptr);
          g_object_unref(action);
        }
      std::this_thread::sleep_for(500ms);
    }
    focus_field();
    const std::string both = type_and_wait("");
    const bool ok = switch_ && both == chosen;
    std::printf("own ok=%d switch=%d got=\"%s\" chosen=\"%s\"\n", ok ? 1 : 0, switch_ ? 1 : 0,
                both.c_str(), chosen.c_str());
  }
  key(XK_F12);
  std::this_thread::sleep_for(300ms);
  XCloseDisplay(d);
  return 0;
}
