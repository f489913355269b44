// Plays the user of another application next to the running program. Prints what it saw,
// one "name=value" a line, and saves screenshots.
//
// round-trip (voice_round_trip_test.sh): with its GTK entry in front it presses the voice
// shortcut, waits for the voice window and for the live translation of what the scripted
// recogniser "heard", then uses the translated version (key 2); a second session uses the
// spoken version (key 1), and a third, begun by the floating bar's dictate button, too. A
// fourth session's browser says goodbye after the first words; Space reopens it, more
// words come, and the spoken version (all of it) is used.
//
// listening-ends (voice_listening_ends_test.sh): the voice window is closed through the
// window manager while its browser listens, and again as soon as it shows; Quick Ask is
// hidden with Esc while it dictates, and opened again once the browser would have heard
// more. Each time the speech browser must end with its window. Last, a session is left
// listening for the test to end the program with SIGTERM.
//
// ask (quit_test.sh): opens Quick Ask with its shortcut, types WORD into the question and
// asks; done once the AI service has the question.
//
//   voice_driver round-trip SCREENSHOT_DIR AI_REQUESTS_FILE SPOKEN_WORD PLAN_FILE STUB_LOG
//   voice_driver listening-ends SCREENSHOT_DIR AI_REQUESTS_FILE PLAN_FILE STUB_LOG
//   voice_driver ask AI_REQUESTS_FILE WORD
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver_support.h"

using namespace tovk::driver;

namespace {

constexpr const char *kVoiceTitle = "Tovra Bilingual Voice";

// How many requests the fake AI service recorded that carry `word`.
int requests_with(const std::string &file, const std::string &word) {
  std::ifstream in(file);
  int count = 0;
  for (std::string line; std::getline(in, line);)
    count += line.find(word) != std::string::npos ? 1 : 0;
  return count;
}

// Presses the floating bar's dictate button, its first control.
void click_dictate(Display *d) {
  const Box bar = box_of(d, find_window(d, DefaultRootWindow(d), "TOVK Bar"));
  XTestFakeMotionEvent(d, -1, bar.x + 40, bar.y + bar.height / 2, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
}

// One voice session from the entry, begun by `begin` (the shortcut or the bar): the
// recognised text's translation, then `choice` (XK_2 translated, XK_1 spoken). Whether the
// entry changed; prints its steps.
template <class Begin>
bool voice_round(Display *d, const EntryWindow &notes, const std::string &name, Begin begin,
                 KeySym choice, const std::string &shots, const std::string &requests,
                 const std::string &word) {
  XSetInputFocus(d, notes.xid, RevertToParent, CurrentTime);
  XSync(d, False);
  pump(300ms);
  const int asked_before = requests_with(requests, word);
  const std::string before = entry_text(notes);

  begin();
  const bool shown = pump_until([&] { return viewable(d, kVoiceTitle); }, 20s);
  std::printf("%s.window=%d\n", name.c_str(), shown ? 1 : 0);
  if (!shown)
    return false;
  // The speech browser starts, the recogniser reports, and the preview asks for the
  // translation of the settled text.
  const bool translated =
      pump_until([&] { return requests_with(requests, word) > asked_before; }, 90s);
  std::printf("%s.translation_asked=%d\n", name.c_str(), translated ? 1 : 0);
  if (!translated)
    return false;
  pump(2s); // the answer is drawn and marked ready
  screenshot(shots + "/" + name + "_voice_window.png");

  key(d, choice);
  const bool changed = pump_until([&] { return entry_text(notes) != before; }, 15s);
  pump(500ms);
  std::printf("%s.entry=%s\n", name.c_str(), entry_text(notes).c_str());
  std::printf("%s.window_after=%d\n", name.c_str(), viewable(d, kVoiceTitle) ? 1 : 0);
  return changed;
}

// The stand-in browser's log lines (see stub_browser.mjs).
std::vector<std::string> stub_log(const std::string &file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Lines equal to `line`, or starting with it when `prefix`.
int count_lines(const std::string &file, const std::string &line, bool prefix = false) {
  int n = 0;
  for (const auto &l : stub_log(file))
    n += (prefix ? l.starts_with(line) : l == line) ? 1 : 0;
  return n;
}

// The process id of the last browser started.
long last_browser(const std::string &file) {
  long pid = 0;
  for (const auto &l : stub_log(file))
    if (l.starts_with("start "))
      pid = std::stol(l.substr(6));
  return pid;
}

bool alive(long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// The browsers started after the first `skip` starts that still run.
std::vector<long> browsers_alive(const std::string &file, int skip) {
  std::vector<long> running;
  for (const auto &l : stub_log(file))
    if (l.starts_with("start ") && skip-- <= 0 && alive(std::stol(l.substr(6))))
      running.push_back(std::stol(l.substr(6)));
  return running;
}

void write_plan(const std::string &file, const std::string &lines) {
  std::ofstream(file) << lines;
}

// Asks the window titled `title` to close, as a window manager's close button does.
void close_by_window_manager(Display *d, const std::string &title) {
  const Window w = find_window(d, DefaultRootWindow(d), title);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &event);
  XFlush(d);
}

void press_with(Display *d, KeySym modifier, KeySym sym) {
  key_event(d, modifier, true);
  key(d, sym);
  key_event(d, modifier, false);
}

// The fourth round: the browser says goodbye after the first words, Space reopens it, and
// the spoken version holds the words of both browsers.
bool reopen_round(Display *d, const EntryWindow &notes, const std::string &shots,
                  const std::string &requests, const std::string &plan, const std::string &log) {
  write_plan(
      plan,
      R"({"script":[[["আমি তোমাকে",false]],[["আমি তোমাকে ভালোবাসি",true]]],"byeAfterMs":4000})"
      "\n"
      R"({"script":[[["তৃতীয়",true]]]})"
      "\n");
  XSetInputFocus(d, notes.xid, RevertToParent, CurrentTime);
  XSync(d, False);
  pump(300ms);
  const std::string before = entry_text(notes);
  const int byes = count_lines(log, "bye");
  const int asked = requests_with(requests, "তৃতীয়");

  key(d, XK_F1);
  const bool shown = pump_until([&] { return viewable(d, kVoiceTitle); }, 20s);
  const bool bye = shown && pump_until([&] { return count_lines(log, "bye") > byes; }, 90s);
  std::printf("reopen.bye=%d\n", bye ? 1 : 0);
  if (!bye)
    return false;
  pump(1500ms);
  screenshot(shots + "/reopen_closed.png");
  key(d, XK_space);
  const bool translated = pump_until([&] { return requests_with(requests, "তৃতীয়") > asked; }, 90s);
  std::printf("reopen.translation_asked=%d\n", translated ? 1 : 0);
  if (!translated)
    return false;
  pump(2s);
  screenshot(shots + "/reopen_voice_window.png");
  key(d, XK_1);
  const bool changed = pump_until([&] { return entry_text(notes) != before; }, 15s);
  pump(500ms);
  std::printf("reopen.entry=%s\n", entry_text(notes).c_str());
  return changed;
}

int round_trip(int argc, char **argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: voice_driver round-trip SHOTS REQUESTS WORD PLAN LOG\n");
    return 2;
  }
  const std::string shots = argv[2], requests = argv[3], word = argv[4], plan = argv[5],
                    log = argv[6];
  const EntryWindow notes = open_entry_window("Notes", 380, 620);
  Display *d = XOpenDisplay(nullptr);

  const auto shortcut = [d] { key(d, XK_F1); };
  const bool first = voice_round(d, notes, "translated", shortcut, XK_2, shots, requests, word);
  const bool second =
      first && voice_round(d, notes, "spoken", shortcut, XK_1, shots, requests, word);
  // The bar hides itself for the application behind it, then the voice window opens for it.
  const bool third = second && viewable(d, "TOVK Bar") && screenshot(shots + "/voice_bar.png") &&
                     voice_round(
                         d, notes, "bar", [d] { click_dictate(d); }, XK_1, shots, requests, word);
  std::printf("bar.shown_after=%d\n", viewable(d, "TOVK Bar") ? 1 : 0);
  screenshot(shots + "/voice_after.png");
  const bool fourth = third && reopen_round(d, notes, shots, requests, plan, log);
  XCloseDisplay(d);
  return first && second && third && fourth ? 0 : 1;
}

// Who has the keyboard now: the focus window and whether another client holds an active
// grab. Printed when a shortcut went unanswered, to tell a lost press from a slow program.
void print_keyboard_state(Display *d, const char *name) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  char *title = nullptr;
  if (focus > PointerRoot)
    XFetchName(d, focus, &title);
  const int grab =
      XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (grab == GrabSuccess)
    XUngrabKeyboard(d, CurrentTime);
  XSync(d, False);
  std::printf("%s.focus=0x%lx %s\n%s.keyboard_grabbed_elsewhere=%d\n", name, focus,
              title ? title : "-", name, grab == AlreadyGrabbed ? 1 : 0);
  if (title)
    XFree(title);
}

int listening_ends(int argc, char **argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: voice_driver listening-ends SHOTS REQUESTS PLAN LOG\n");
    return 2;
  }
  const std::string shots = argv[2], requests = argv[3], plan = argv[4], log = argv[5];
  const EntryWindow notes = open_entry_window("Notes", 380, 620);
  // F1 presses the entry's window got itself: a shortcut press that no grab took.
  static int f1_in_notes = 0;
  g_signal_connect(notes.window, "key-press-event",
                   G_CALLBACK(+[](GtkWidget *, GdkEventKey *event, gpointer) -> gboolean {
                     f1_in_notes += event->keyval == GDK_KEY_F1 ? 1 : 0;
                     return FALSE;
                   }),
                   nullptr);
  Display *d = XOpenDisplay(nullptr);
  const auto started = [&](int before) {
    return pump_until([&] { return count_lines(log, "reported 0") > before; }, 90s);
  };

  // The voice window, closed through the window manager while its browser listens.
  write_plan(plan, R"({"script":[[["শুনছি",false]]]})"
                   "\n");
  XSetInputFocus(d, notes.xid, RevertToParent, CurrentTime);
  XSync(d, False);
  pump(300ms);
  int heard = count_lines(log, "reported 0");
  key(d, XK_F1);
  const bool voice_listening =
      pump_until([&] { return viewable(d, kVoiceTitle); }, 20s) && started(heard);
  const long voice_browser = last_browser(log);
  std::printf("voice.listening=%d\n", voice_listening ? 1 : 0);
  if (!voice_listening) {
    print_keyboard_state(d, "voice");
    std::printf("voice.f1_in_notes=%d\n", f1_in_notes);
  }
  close_by_window_manager(d, kVoiceTitle);
  const bool voice_hidden = pump_until([&] { return !viewable(d, kVoiceTitle); }, 10s);
  const bool voice_stopped = pump_until([&] { return !alive(voice_browser); }, 10s);
  std::printf("voice.hidden=%d\nvoice.browser_stopped=%d\n", voice_hidden ? 1 : 0,
              voice_stopped ? 1 : 0);
  screenshot(shots + "/voice_closed.png");

  // The voice window closed as soon as it shows, before its session was announced (and a
  // little later, around the announcement): no browser may be left running for it.
  bool fast_quiet = true;
  for (const auto after : {0ms, 40ms, 80ms}) {
    const int starts = count_lines(log, "start", true);
    XSetInputFocus(d, notes.xid, RevertToParent, CurrentTime);
    XSync(d, False);
    pump(300ms);
    key(d, XK_F1);
    const bool shown = pump_until([&] { return viewable(d, kVoiceTitle); }, 20s);
    pump(after);
    close_by_window_manager(d, kVoiceTitle);
    const bool hidden = pump_until([&] { return !viewable(d, kVoiceTitle); }, 10s);
    pump(4s); // long enough for a start, had one been asked for
    const std::vector<long> left = browsers_alive(log, starts);
    std::printf("fast_close.%lld.shown=%d\nfast_close.%lld.hidden=%d\nfast_close.%lld.left=%zu\n",
                static_cast<long long>(after.count()), shown ? 1 : 0,
                static_cast<long long>(after.count()), hidden ? 1 : 0,
                static_cast<long long>(after.count()), left.size());
    fast_quiet = fast_quiet && shown && hidden && left.empty();
  }

  // Quick Ask, dictating, hidden with Esc after the first word; the second word is held
  // back until Quick Ask is hidden and its browser has been seen to end.
  const std::string release = plan + ".release";
  write_plan(plan, R"({"script":[[["প্রথম",true]],[["প্রথম দ্বিতীয়",true]]],"holdFrom":1,)"
                   R"("releaseFile":")" +
                       release + "\"}\n");
  heard = count_lines(log, "reported 0");
  press_with(d, XK_Alt_L, XK_q); // Quick Ask's shortcut in this test
  const bool asked_open = pump_until([&] { return viewable(d, "Quick Ask"); }, 20s);
  pump(1500ms);
  key(d, XK_Tab); // from the question to the microphone
  pump(300ms);
  key(d, XK_space); // dictation starts
  const bool dictating = asked_open && started(heard);
  const long ask_browser = last_browser(log);
  std::printf("quick_ask.dictating=%d\n", dictating ? 1 : 0);
  pump(1500ms); // the first word is written into the question
  screenshot(shots + "/quick_ask_dictating.png");
  key(d, XK_Escape);
  const bool ask_hidden = pump_until([&] { return !viewable(d, "Quick Ask"); }, 10s);
  const bool ask_stopped = pump_until([&] { return !alive(ask_browser); }, 10s);
  std::printf("quick_ask.hidden=%d\nquick_ask.browser_stopped=%d\n", ask_hidden ? 1 : 0,
              ask_stopped ? 1 : 0);
  // A browser left running would hear the second word now.
  std::ofstream(release) << "go\n";
  pump(3s);
  const int asked_before = requests_with(requests, "প্রথম");
  press_with(d, XK_Alt_L, XK_q); // Quick Ask's shortcut in this test
  const bool reopened = pump_until([&] { return viewable(d, "Quick Ask"); }, 20s);
  pump(1500ms);
  screenshot(shots + "/quick_ask_reopened.png");
  key(d, XK_Return); // ask what the question holds
  const bool asked =
      reopened && pump_until([&] { return requests_with(requests, "প্রথম") > asked_before; }, 30s);
  std::printf("quick_ask.asked=%d\nquick_ask.second_word=%d\n", asked ? 1 : 0,
              requests_with(requests, "দ্বিতীয়"));
  key(d, XK_Escape);
  pump_until([&] { return !viewable(d, "Quick Ask"); }, 10s);

  // A browser that ends at once: the voice window says so (see the screenshot) and Esc
  // still closes it.
  write_plan(plan, R"({"exit":1})"
                   "\n");
  const int ends = count_lines(log, "end");
  XSetInputFocus(d, notes.xid, RevertToParent, CurrentTime);
  XSync(d, False);
  pump(300ms);
  key(d, XK_F1);
  const bool failed = pump_until([&] { return viewable(d, kVoiceTitle); }, 20s) &&
                      pump_until([&] { return count_lines(log, "end") > ends; }, 30s);
  pump(2s);
  screenshot(shots + "/voice_browser_exited.png");
  key(d, XK_Escape);
  const bool closed = pump_until([&] { return !viewable(d, kVoiceTitle); }, 10s);
  std::printf("exited.closed=%d\n", failed && closed ? 1 : 0);

  // Left listening: the test ends the program with SIGTERM, which must stop this browser.
  write_plan(plan, R"({"script":[[["শেষ",false]]]})"
                   "\n");
  heard = count_lines(log, "reported 0");
  XSetInputFocus(d, notes.xid, RevertToParent, CurrentTime);
  XSync(d, False);
  pump(300ms);
  key(d, XK_F1);
  const bool last_listening =
      pump_until([&] { return viewable(d, kVoiceTitle); }, 20s) && started(heard);
  std::printf("term.listening=%d\nterm.browser=%ld\n", last_listening ? 1 : 0, last_browser(log));
  XCloseDisplay(d);
  return voice_listening && voice_stopped && fast_quiet && dictating && ask_stopped && asked &&
                 closed && last_listening
             ? 0
             : 1;
}

int ask(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: voice_driver ask REQUESTS WORD\n");
    return 2;
  }
  const std::string requests = argv[2], word = argv[3];
  Display *d = XOpenDisplay(nullptr);
  const int before = requests_with(requests, word);
  press_with(d, XK_Alt_L, XK_q); // Quick Ask's shortcut in this test
  const bool open = pump_until([&] { return viewable(d, "Quick Ask"); }, 20s);
  pump(1500ms); // the question has the focus
  for (const char c : word)
    key(d, XStringToKeysym(std::string(1, c).c_str()));
  pump(300ms);
  key(d, XK_Return);
  const bool asked =
      open && pump_until([&] { return requests_with(requests, word) > before; }, 30s);
  std::printf("ask.open=%d\nask.asked=%d\n", open ? 1 : 0, asked ? 1 : 0);
  XCloseDisplay(d);
  return asked ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "round-trip")
    return round_trip(argc, argv);
  if (mode == "listening-ends")
    return listening_ends(argc, argv);
  if (mode == "ask")
    return ask(argc, argv);
  std::fprintf(stderr, "usage: voice_driver round-trip|listening-ends|ask ...\n");
  return 2;
}
