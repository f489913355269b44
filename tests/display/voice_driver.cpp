// Plays the user of another application next to the running program (see
// voice_round_trip_test.sh): with its GTK entry in front it presses the voice shortcut,
// waits for the voice window and for the live translation of what the scripted recogniser
// "heard", then uses the translated version (key 2); a second session uses the spoken
// version (key 1), and a third, begun by the floating bar's dictate button, too. Prints
// what it saw, one "name=value" a line, and saves screenshots.
//   voice_driver SCREENSHOT_DIR AI_REQUESTS_FILE SPOKEN_WORD
#include <cstdio>
#include <fstream>
#include <string>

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

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: voice_driver SCREENSHOT_DIR AI_REQUESTS_FILE SPOKEN_WORD\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  const std::string shots = argv[1], requests = argv[2], word = argv[3];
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
  XCloseDisplay(d);
  return first && second && third ? 0 : 1;
}
