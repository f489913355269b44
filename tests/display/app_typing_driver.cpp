// Plays a user typing Bangla from Roman keys into another application beside the running
// program (see app_typing_test.sh): clicks into the application's window, switches typing
// on by the program's shortcut (F12), types each sentence by XTest at a fixed pace and ends
// it with Return, then reads what the application holds and compares each line with what
// the engine chooses for each word (asked of an engine of its own, built from the same
// data). Where the application's text can be watched as it changes (a terminal writing to
// a file, a browser logging its text area), the time from a key's press until its text
// shows is measured too.
//   app_typing_driver TITLE SOURCE FILE PACE_MS SENTENCE...
// TITLE: part of the window's title. SOURCE: "file" (FILE holds the text as it is typed),
// "save" (the application writes FILE on Control+S), "console" (FILE is a browser's log
// with the text area's value as console lines "TEXT:<json string>").
// Prints "sentence ok=0|1 typed=... got=..." per sentence and "latency_us ..." at the end.
// TOVK_DRIVER_STALL_PID=PID: the application (PID) is stopped from each Return until the
// first word after it is typed, so that it takes them in at once, as an application that
// lags a word behind the keys does.
//   app_typing_driver --popup TITLE: where the candidate popup stands against the line typed
// on (see popup_place).
// TOVK_DRIVER_RECOVER=1: where typing has not shown on after 5 s, a second click into the
// window, and after 10 s Alt+Tab away and back, as a user tries; prints
// "recovered_after=N" with the number of tries when typing then shows on.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <csignal>
#include <unistd.h>

#include "driver_support.h"
#include "engine_choice.h"

using namespace tovk::driver;
using Clock = std::chrono::steady_clock;

namespace {

std::string title_of(Display *d, Window w) {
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
  char *name = nullptr;
  if (out.empty() && XFetchName(d, w, &name) && name) {
    out = name;
    XFree(name);
  }
  return out;
}

Window find_titled(Display *d, Window w, const std::string &part) {
  XWindowAttributes a{};
  if (title_of(d, w).find(part) != std::string::npos && XGetWindowAttributes(d, w, &a) &&
      a.map_state == IsViewable)
    return w;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n))
    return 0;
  Window found = 0;
  for (unsigned i = n; i-- > 0 && !found;)
    found = find_titled(d, children[i], part);
  if (children)
    XFree(children);
  return found;
}

std::string read_all(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text area's last logged value: console lines carry it as a JSON string.
std::string last_console_text(const std::string &log) {
  const std::string marker = "\"TEXT:";
  const auto at = log.rfind(marker);
  if (at == std::string::npos)
    return {};
  std::string out;
  for (std::size_t i = at + marker.size(); i < log.size(); ++i) {
    char c = log[i];
    if (c == '"')
      break;
    if (c == '\\' && i + 1 < log.size()) {
      const char n = log[++i];
      if (n == 'n')
        out += '\n';
      else if (n == 'u' && i + 4 < log.size()) {
        // JSON escapes of ASCII controls only (the page escapes nothing else).
        out += static_cast<char>(std::stoi(log.substr(i + 1, 4), nullptr, 16));
        i += 4;
      } else
        out += n;
      continue;
    }
    out += c;
  }
  return out;
}

KeySym sym_of(char c) {
  if (c == ' ')
    return XK_space;
  if (c == ',')
    return XK_comma;
  if (c == '.')
    return XK_period;
  if (c == '\n')
    return XK_Return;
  if (c >= '0' && c <= '9')
    return XK_0 + (c - '0');
  return XK_a + (c - 'a');
}

void click(Display *d, int x, int y) {
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
}

void combo(Display *d, KeySym mod, KeySym sym) {
  key_event(d, mod, true);
  key(d, sym);
  key_event(d, mod, false);
}

// The input method the desktop's framework has selected: Fcitx5's on a Fcitx5 desktop, else
// IBus's.
std::string current_ibus_engine() {
  std::string out;
  const char *modifiers = std::getenv("XMODIFIERS");
  const bool fcitx = modifiers && std::string(modifiers) == "@im=fcitx";
  const char *ask = fcitx ? "gdbus call --session -d org.fcitx.Fcitx5 -o /controller -m "
                            "org.fcitx.Fcitx.Controller1.CurrentInputMethod 2>/dev/null | "
                            "sed -e \"s/^('//\" -e \"s/',)$//\""
                          : "ibus engine 2>/dev/null";
  if (FILE *p = popen(ask, "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
      out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}

// Without the line breaks at the end: editors save one more or one less.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
    s.pop_back();
  return s;
}

void sleep_for(std::chrono::milliseconds ms) {
  std::this_thread::sleep_for(ms);
}

// As a user's hand does: Alt, then Tab a moment later, held a moment, and Alt let go a moment
// after it. The window manager takes the keyboard as Tab goes down and switches as Alt comes
// up: Tab and Alt let go in one go end openbox's switch before it began (the focus stayed
// where it was about one time in two), and an Alt let go before it took the keyboard goes to
// the application while the switcher keeps the keyboard.
void alt_tab(Display *d) {
  key_event(d, XK_Alt_L, true);
  XSync(d, False);
  sleep_for(150ms);
  key_event(d, XK_Tab, true);
  XSync(d, False);
  sleep_for(50ms);
  key_event(d, XK_Tab, false);
  XSync(d, False);
  sleep_for(150ms);
  key_event(d, XK_Alt_L, false);
}

// Reads what the application holds: "save" source saves it first (Control+S, again until the
// file holds `want`, as a loaded application may still be working through the keys).
std::string application_text(Display *d, const std::string &source, const std::string &file,
                             const std::string &want) {
  std::string got;
  for (auto end = Clock::now() + 8s; Clock::now() < end;) {
    if (source == "save") {
      combo(d, XK_Control_L, XK_s);
      sleep_for(700ms);
      got = read_all(file);
    } else {
      got = source == "console" ? last_console_text(read_all(file)) : read_all(file);
      sleep_for(100ms);
    }
    if (trimmed(got) == trimmed(want))
      break;
  }
  return got;
}

// The pieces of the modes that end a word still being typed (see ibus_word_end_test.sh).
//   --pending TITLE PACE TEXT: clicks into the window, switches typing on, types TEXT and
//     leaves its last word shown, not ended.
//   --type PACE TEXT: types TEXT into the window with the focus.
//   --key NAME: alt_tab, escape, save (Control+S).
//   --expect TITLE SOURCE FILE PIECE...: the application holds the pieces one after the
//     other, "b:ROMAN" as the engine's first choice for a word, "r:TEXT" as it stands; exits
//     1 when it does not.
int word_end_mode(Display *d, const std::string &mode, char **args, int n) {
  auto type = [&](std::chrono::milliseconds pace, const std::string &text) {
    for (char c : text) {
      key(d, sym_of(c));
      sleep_for(pace);
    }
    XSync(d, False);
  };
  auto window = [&](const std::string &title) {
    Window w = 0;
    for (auto end = Clock::now() + 60s; !w && Clock::now() < end; sleep_for(200ms))
      w = find_titled(d, DefaultRootWindow(d), title);
    return w;
  };
  if (mode == "--pending" && n == 3) {
    const Window app = window(args[0]);
    if (!app)
      return 1;
    const Box b = box_of(d, app);
    click(d, b.x + b.width / 2, b.y + b.height / 2);
    sleep_for(500ms);
    if (current_ibus_engine() != "tovra")
      key(d, XK_F12);
    bool on = false;
    for (auto end = Clock::now() + 20s; !on && Clock::now() < end; sleep_for(100ms))
      on = current_ibus_engine() == "tovra";
    if (!on) {
      std::printf("typing=off engine=%s\n", current_ibus_engine().c_str());
      return 1;
    }
    // The engine's first answer after a start may miss the relay's limit on a loaded machine.
    sleep_for(300ms);
    key(d, XK_a);
    sleep_for(700ms);
    key(d, XK_BackSpace);
    sleep_for(500ms);
    type(std::chrono::milliseconds(std::stoi(args[1])), args[2]);
    // The word is shown, as the user sees it before moving away.
    sleep_for(1500ms);
    return 0;
  }
  if (mode == "--type" && n == 2) {
    type(std::chrono::milliseconds(std::stoi(args[0])), args[1]);
    // Without the wait when asked: a click follows at once.
    if (!std::getenv("TOVK_DRIVER_NO_WAIT"))
      sleep_for(500ms);
    return 0;
  }
  if (mode == "--key" && n == 1) {
    const std::string name = args[0];
    if (name == "alt_tab") {
      alt_tab(d);
    } else if (name == "escape")
      key(d, XK_Escape);
    else if (name == "save")
      combo(d, XK_Control_L, XK_s);
    else
      return 2;
    XSync(d, False);
    sleep_for(700ms);
    return 0;
  }
  if (mode == "--expect" && n >= 4) {
    const EngineChoice choice("tovk-app-typing");
    if (!choice.ok()) {
      std::printf("engine=missing\n");
      return 1;
    }
    std::string want;
    for (int i = 3; i < n; ++i) {
      const std::string piece = args[i];
      want += piece.starts_with("b:") ? choice(piece.substr(2)) : piece.substr(2);
    }
    const Window app = window(args[0]);
    if (!app)
      return 1;
    // The focus back on the application (after Alt+Tab), in its text below the last line.
    const Box b = box_of(d, app);
    click(d, b.x + b.width / 2, b.y + b.height / 2);
    sleep_for(500ms);
    const std::string got = application_text(d, args[1], args[2], want);
    const bool ok = trimmed(got) == trimmed(want);
    std::printf("text ok=%d got=\"%s\" want=\"%s\"\n", ok ? 1 : 0, got.c_str(), want.c_str());
    return ok ? 0 : 1;
  }
  return 2;
}

// The window's pixels, one value per pixel (0 when it cannot be read).
std::vector<unsigned long> pixels_of(Display *d, const Box &b) {
  std::vector<unsigned long> out(static_cast<std::size_t>(b.width) * b.height, 0);
  XImage *image =
      XGetImage(d, DefaultRootWindow(d), b.x, b.y, b.width, b.height, AllPlanes, ZPixmap);
  if (!image)
    return out;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      out[static_cast<std::size_t>(y) * b.width + x] = XGetPixel(image, x, y);
  XDestroyImage(image);
  return out;
}

// Where the candidate popup stands against the line typed on: types Return twice (the
// caret leaves the window's top line), opens a word and reads the popup's place, ends the
// word with Esc (its Roman letters stay), and finds the line by the pixels those letters
// changed in the window's left part. Prints "popup=X,Y line=TOP,BOTTOM,LEFT,RIGHT".
int popup_place(Display *d, const std::string &title) {
  Window app = 0;
  for (auto end = Clock::now() + 60s; !app && Clock::now() < end; sleep_for(200ms))
    app = find_titled(d, DefaultRootWindow(d), title);
  if (!app) {
    std::printf("window=missing\n");
    return 1;
  }
  Box b = box_of(d, app);
  click(d, b.x + b.width / 2, b.y + b.height / 2);
  sleep_for(1000ms);
  key(d, XK_F12);
  sleep_for(2000ms);
  key(d, XK_Return);
  key(d, XK_Return);
  sleep_for(1500ms);
  b = box_of(d, app);
  // The left part only: an editor may show the caret's line and column on the right.
  Box area = b;
  area.width = std::min(b.width, 320);
  const auto before = pixels_of(d, area);
  for (char c : std::string("ami")) {
    key(d, sym_of(c));
    sleep_for(150ms);
  }
  Box popup;
  for (auto end = Clock::now() + 10s; !popup.viewable && Clock::now() < end; sleep_for(100ms))
    popup = box_of(d, find_window(d, DefaultRootWindow(d), "Tovra Phonetic"));
  sleep_for(1000ms); // the popup follows the caret as the word grows
  popup = box_of(d, find_window(d, DefaultRootWindow(d), "Tovra Phonetic"));
  key(d, XK_Escape);
  sleep_for(1500ms);
  const auto after = pixels_of(d, area);
  int top = -1, bottom = -1, left = area.width, right = -1;
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * area.width + x;
      if (before[i] == after[i])
        continue;
      if (top < 0)
        top = y;
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  key(d, XK_F12);
  sleep_for(300ms);
  if (!popup.viewable || top < 0) {
    std::printf("popup_viewable=%d line_found=%d\n", popup.viewable ? 1 : 0, top >= 0 ? 1 : 0);
    return 1;
  }
  std::printf("popup=%d,%d line=%d,%d,%d,%d\n", popup.x, popup.y, area.y + top, area.y + bottom,
              area.x + left, area.x + right);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::string(argv[1]) == "--popup") {
    Display *d = XOpenDisplay(nullptr);
    if (!d)
      return 1;
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const int status = popup_place(d, argv[2]);
    XCloseDisplay(d);
    return status;
  }
  // `app_typing_driver --switch`: only the typing shortcut, to the window with the focus.
  // `app_typing_driver --click TITLE`: a click in the middle of the window titled TITLE.
  // `app_typing_driver --close TITLE`: the window titled TITLE closed as by its title bar's
  // close button (the window manager asks the application to close it).
  // `app_typing_driver --type TEXT`: TEXT's keys to the window with the focus, 100 ms apart.
  // `app_typing_driver --alt-tab` / `--save` / `--trigger`: Alt+Tab / Control+S / Control+Space
  // (Fcitx5's key to switch input method) to the window with the focus.
  if ((argc == 3 && std::string(argv[1]) == "--type") ||
      (argc == 2 && (std::string(argv[1]) == "--alt-tab" || std::string(argv[1]) == "--save" ||
                     std::string(argv[1]) == "--trigger"))) {
    Display *d = XOpenDisplay(nullptr);
    if (!d)
      return 1;
    const std::string what = argv[1];
    if (what == "--type") {
      for (const char c : std::string(argv[2])) {
        key(d, sym_of(c));
        sleep_for(std::chrono::milliseconds(100));
      }
    } else if (what == "--alt-tab") {
      alt_tab(d);
    } else if (what == "--save") {
      combo(d, XK_Control_L, XK_s);
    } else if (what == "--trigger") {
      combo(d, XK_Control_L, XK_space);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--close") {
    Display *d = XOpenDisplay(nullptr);
    if (!d)
      return 1;
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const Window app = find_titled(d, DefaultRootWindow(d), argv[2]);
    if (app) {
      XEvent ev{};
      ev.xclient.type = ClientMessage;
      ev.xclient.window = app;
      ev.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
      ev.xclient.format = 32;
      ev.xclient.data.l[0] = CurrentTime;
      ev.xclient.data.l[1] = 2; // a user's action
      XSendEvent(d, DefaultRootWindow(d), False,
                 SubstructureRedirectMask | SubstructureNotifyMask, &ev);
      XSync(d, False);
    }
    XCloseDisplay(d);
    return app ? 0 : 1;
  }
  if (argc >= 2 && std::string(argv[1]).starts_with("--") && std::string(argv[1]) != "--switch" &&
      std::string(argv[1]) != "--click") {
    Display *d = XOpenDisplay(nullptr);
    if (!d)
      return 1;
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    const int rc = word_end_mode(d, argv[1], argv + 2, argc - 2);
    XCloseDisplay(d);
    if (rc == 2)
      std::fprintf(stderr, "app_typing_driver: unknown mode %s or wrong arguments\n", argv[1]);
    return rc;
  }
  if (argc >= 2 && (std::string(argv[1]) == "--switch" || std::string(argv[1]) == "--click")) {
    Display *d = XOpenDisplay(nullptr);
    if (!d)
      return 1;
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    if (std::string(argv[1]) == "--switch") {
      key(d, XK_F12);
    } else {
      const Window app = argc == 3 ? find_titled(d, DefaultRootWindow(d), argv[2]) : 0;
      if (!app)
        return 1;
      const Box b = box_of(d, app);
      click(d, b.x + b.width / 2, b.y + b.height / 2);
    }
    XCloseDisplay(d);
    return 0;
  }
  if (argc < 6) {
    std::fprintf(stderr, "usage: app_typing_driver TITLE SOURCE FILE PACE_MS SENTENCE...\n");
    return 2;
  }
  const std::string title = argv[1];
  const std::string source = argv[2];
  const std::string file = argv[3];
  const auto pace = std::chrono::milliseconds(std::stoi(argv[4]));
  std::vector<std::string> sentences(argv + 5, argv + argc);

  const EngineChoice choice("tovk-app-typing");
  if (!choice.ok()) {
    std::printf("engine=missing\n");
    return 1;
  }
  // The line each sentence should give, and the text after each key (for the timing).
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> after_key;
  std::string so_far;
  for (const std::string &s : sentences) {
    std::string line, word;
    std::vector<std::string> steps;
    for (char c : s + "\n") {
      // Letters and the digits 0 and 6 to 9 make words; 1 to 5 pass (between words).
      if ((c >= 'a' && c <= 'z') || c == '0' || (c >= '6' && c <= '9')) {
        word += c;
        steps.push_back(so_far + line + choice(word));
        continue;
      }
      if (!word.empty())
        line += choice(word);
      word.clear();
      if (c != '\n')
        line += c;
      steps.push_back(so_far + line + (c == '\n' ? "\n" : ""));
    }
    lines.push_back(line);
    so_far += line + "\n";
    after_key.push_back(std::move(steps));
  }

  const tovk::driver::AutoRepeatOff no_repeat;
  Display *d = XOpenDisplay(nullptr);
  // The walk reads other clients' windows, which may be gone by the time it asks (the
  // previous round's browser closing): such a window is skipped, not a reason to exit.
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  Window app = 0;
  for (auto end = Clock::now() + 60s; !app && Clock::now() < end; sleep_for(200ms))
    app = find_titled(d, DefaultRootWindow(d), title);
  if (!app) {
    if (const char *shots = std::getenv("TOVK_SCREENSHOT_DIR"))
      screenshot(std::string(shots) + "/app_typing_missing_" + std::to_string(::getpid()) + ".png");
    std::printf("window=missing\n");
    return 1;
  }
  const Box b = box_of(d, app);
  click(d, b.x + b.width / 2, b.y + b.height / 2);
  sleep_for(500ms);

  // The first run switches typing on by the shortcut; it stays on for the next ones.
  const char *sw = std::getenv("TOVK_DRIVER_SWITCH");
  if (!sw || std::string(sw) != "0")
    key(d, XK_F12);
  // TOVK_DRIVER_NO_IBUS=LOG: typing goes without IBus; it is on once the program's log
  // says so.
  const char *no_ibus = std::getenv("TOVK_DRIVER_NO_IBUS");
  bool on = false;
  const auto began = Clock::now();
  int tries = 0;
  const char *modifiers = std::getenv("XMODIFIERS");
  const bool fcitx = modifiers && std::string(modifiers) == "@im=fcitx";
  auto primed = began;
  for (auto end = Clock::now() + 20s; !on && Clock::now() < end; sleep_for(100ms)) {
    const std::string engine = no_ibus ? std::string() : current_ibus_engine();
    on = no_ibus ? read_all(no_ibus).find("typing goes through the key grab") != std::string::npos
                 : engine == "tovra";
    // Fcitx5's GTK 4 module may focus a new window's input context only at its first letter
    // (which, and every letter after it, then comes out right): a letter, taken back.
    if (!on && fcitx && engine.empty() && Clock::now() - primed > 1s) {
      key(d, XK_a);
      sleep_for(700ms);
      key(d, XK_BackSpace);
      sleep_for(300ms);
      primed = Clock::now();
    }
    if (!on && std::getenv("TOVK_DRIVER_RECOVER") && Clock::now() - began > 5s * (tries + 1)) {
      ++tries;
      if (tries == 1) {
        click(d, b.x + b.width / 2, b.y + b.height / 2);
      } else if (tries == 2) {
        alt_tab(d);
        sleep_for(1000ms);
        alt_tab(d);
      }
      std::fprintf(stderr, "recover try %d\n", tries);
    }
    if (on && tries)
      std::printf("recovered_after=%d\n", tries);
  }
  if (!on) {
    std::printf("typing=off engine=%s\n", current_ibus_engine().c_str());
    return 1;
  }
  // A first letter, taken back, so that the sentences meet an engine that has answered
  // once (its first answer after a start can miss the relay's time limit on a loaded
  // machine, and the letters then stand as typed).
  sleep_for(300ms);
  key(d, XK_a);
  sleep_for(700ms);
  key(d, XK_BackSpace);
  sleep_for(500ms);

  auto shown = [&]() -> std::string {
    if (source == "console")
      return last_console_text(read_all(file));
    if (source == "file")
      return read_all(file);
    return {};
  };
  const bool live = source != "save";
  const char *stall_env = std::getenv("TOVK_DRIVER_STALL_PID");
  const pid_t stall = stall_env ? static_cast<pid_t>(std::atoi(stall_env)) : 0;
  bool stopped = false;
  auto resume = [&] {
    if (stopped)
      ::kill(stall, SIGCONT);
    stopped = false;
  };
  std::vector<double> micros;
  for (std::size_t s = 0; s < sentences.size(); ++s) {
    const std::string typed = sentences[s] + "\n";
    const auto &steps = after_key[s];
    std::vector<Clock::time_point> pressed;
    std::size_t next = 0;
    auto watch = [&](Clock::time_point until) {
      do {
        if (live && next < pressed.size()) {
          const std::string now_text = shown();
          const auto now = Clock::now();
          for (std::size_t j = next; j < pressed.size(); ++j)
            if (now_text == steps[j]) {
              if (j == 0 || steps[j] != steps[j - 1])
                micros.push_back(
                    std::chrono::duration<double, std::micro>(now - pressed[j]).count());
              next = j + 1;
              break;
            }
        }
        std::this_thread::sleep_for(1ms);
      } while (Clock::now() < until);
    };
    for (char c : typed) {
      if (stall > 0 && c == '\n') {
        XSync(d, False);
        stopped = ::kill(stall, SIGSTOP) == 0;
      }
      pressed.push_back(Clock::now());
      key(d, sym_of(c));
      watch(pressed.back() + pace);
      if (c == ' ' || c == ',') {
        XSync(d, False);
        resume();
      }
    }
  }
  XSync(d, False);
  sleep_for(pace);
  resume();
  if (const char *shots = std::getenv("TOVK_SCREENSHOT_DIR"))
    screenshot(std::string(shots) + "/app_typing_" + std::to_string(pace.count()) + "_" +
               std::to_string(::getpid()) + ".png");
  std::string got;
  if (source == "save") {
    // Saved again until the file holds every line, as a loaded application may still be
    // working through the keys.
    for (auto end = Clock::now() + 20s; Clock::now() < end;) {
      combo(d, XK_Control_L, XK_s);
      sleep_for(1000ms);
      got = read_all(file);
      if (trimmed(got) == trimmed(so_far))
        break;
    }
  } else {
    for (auto end = Clock::now() + 5s; Clock::now() < end && shown() != so_far;)
      sleep_for(20ms);
    got = shown();
  }
  // One line per sentence; a trailing line break may or may not be saved.
  std::vector<std::string> got_lines;
  std::string line;
  for (char c : trimmed(got) + "\n") {
    if (c == '\r')
      continue;
    if (c == '\n') {
      got_lines.push_back(line);
      line.clear();
    } else
      line += c;
  }
  for (std::size_t s = 0; s < sentences.size(); ++s) {
    const std::string g = s < got_lines.size() ? got_lines[s] : std::string("<missing>");
    std::printf("sentence ok=%d typed=\"%s\" got=\"%s\" want=\"%s\"\n", g == lines[s] ? 1 : 0,
                sentences[s].c_str(), g.c_str(), lines[s].c_str());
  }
  if (got_lines.size() > sentences.size())
    std::printf("extra lines=%zu\n", got_lines.size() - sentences.size());
  std::printf("latency_us");
  for (double us : micros)
    std::printf(" %.0f", us);
  std::printf("\n");
  XCloseDisplay(d);
  return 0;
}
