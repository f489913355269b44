// Plays a user typing sentences into another program's GTK entry beside the running
// program (see phonetic_sentences.sh): switches Bangla typing on by its shortcut, types
// each sentence by XTest on the layout's own keys at a fixed pace, and compares what the
// entry holds with what the engine chooses for each word (asked of an engine of its own,
// built from the same data). For each key whose text changes the entry, the time from its
// press until the entry first shows that text.
//   phonetic_sentences_driver MS_PER_KEY ROUNDS SENTENCE...
// Prints one "sentence" line per typed sentence (ok=1 when exact) and a last line
// "latency_us" with every measured key.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <X11/keysym.h>
#include <unistd.h>

#include "driver_support.h"
#include "engine_choice.h"

using namespace tovk::driver;
using Clock = std::chrono::steady_clock;

namespace {

struct Typing {
  std::vector<Clock::time_point> pressed;
  std::vector<std::string> expected; // the entry after each key
  std::size_t next = 0;              // the first key whose text has not shown yet
  std::vector<double> micros;
};

void on_changed(GtkEditable *editable, gpointer data) {
  auto *t = static_cast<Typing *>(data);
  const std::string text = gtk_entry_get_text(GTK_ENTRY(editable));
  const auto now = Clock::now();
  for (std::size_t j = t->next; j < t->pressed.size(); ++j)
    if (text == t->expected[j]) {
      if (j == 0 || t->expected[j] != t->expected[j - 1])
        t->micros.push_back(std::chrono::duration<double, std::micro>(now - t->pressed[j]).count());
      t->next = j + 1;
      break;
    }
}

// Runs GTK's loop for `span`, woken by each event (the entry's changes are timed as they
// come, not at the next poll).
void run_for(std::chrono::milliseconds span) {
  bool done = false;
  g_timeout_add(
      static_cast<guint>(span.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool *>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &done);
  while (!done)
    g_main_context_iteration(nullptr, TRUE);
}

KeySym sym_of(char c) {
  if (c == ' ')
    return XK_space;
  if (c == ',')
    return XK_comma;
  if (c == '.')
    return XK_period;
  return XK_a + (c - 'a');
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: phonetic_sentences_driver MS_PER_KEY ROUNDS SENTENCE...\n");
    return 2;
  }
  const auto pace = std::chrono::milliseconds(std::stoi(argv[1]));
  const int rounds = std::stoi(argv[2]);
  gtk_init(&argc, &argv);

  const EngineChoice choice("tovk-sentences");
  if (!choice.ok()) {
    std::printf("engine=missing\n");
    return 1;
  }

  EntryWindow w = open_entry_window("Notes", 300, 500);
  PangoFontDescription *font = pango_font_description_from_string("Noto Sans Bengali 16");
  gtk_widget_override_font(w.entry, font);
  pango_font_description_free(font);
  Typing t;
  g_signal_connect(w.entry, "changed", G_CALLBACK(on_changed), &t);
  const tovk::driver::AutoRepeatOff no_repeat;
  Display *d = XOpenDisplay(nullptr);
  XSetInputFocus(d, w.xid, RevertToParent, CurrentTime);
  XSync(d, False);
  // The bar shows once its page has loaded, which a loaded machine takes its time over.
  if (!pump_until([&] { return box_of(d, "TOVK Bar").viewable; }, 60000ms)) {
    std::printf("bar=missing\n");
    return 1;
  }
  // What the entry should hold after each key, worked out before typing starts: the
  // entry's application must answer the program at once while keys are typed.
  std::vector<std::vector<std::string>> expectations;
  for (int s = 3; s < argc; ++s) {
    std::vector<std::string> expected;
    std::string committed, word;
    for (char c : std::string(argv[s])) {
      if (c == ' ') {
        committed += word.empty() ? " " : choice(word) + " ";
        word.clear();
        expected.push_back(committed);
      } else if (c == ',' || c == '.') {
        committed += (word.empty() ? "" : choice(word)) + c;
        word.clear();
        expected.push_back(committed);
      } else {
        word += c;
        expected.push_back(committed + choice(word));
      }
    }
    expectations.push_back(std::move(expected));
  }

  // Typing is on once a letter comes out in Bangla; a loaded machine may not have taken
  // the shortcut in yet.
  const std::string probe = choice("a");
  bool on = false;
  for (int attempt = 0; attempt < 5 && !on; ++attempt) {
    key(d, XK_F12);
    pump(1500ms);
    key(d, XK_a);
    on = pump_until([&] { return entry_text(w) == probe; }, 5000ms);
    key(d, XK_Escape);
    pump(300ms);
    gtk_entry_set_text(GTK_ENTRY(w.entry), "");
    pump(300ms);
  }
  if (!on) {
    std::printf("typing=off\n");
    return 1;
  }

  std::vector<double> all;
  for (int round = 0; round < rounds; ++round)
    for (int s = 3; s < argc; ++s) {
      const std::string sentence = argv[s];
      t = Typing{};
      t.expected = expectations[static_cast<std::size_t>(s - 3)];
      gtk_entry_set_text(GTK_ENTRY(w.entry), "");
      pump(200ms);
      t.next = 0;
      for (char c : sentence) {
        t.pressed.push_back(Clock::now());
        key(d, sym_of(c));
        run_for(pace);
      }
      for (auto end = Clock::now() + 3000ms;
           entry_text(w) != t.expected.back() && Clock::now() < end;)
        run_for(10ms);
      const std::string got = entry_text(w);
      const bool ok = got == t.expected.back();
      std::printf("sentence round=%d ok=%d typed=\"%s\" got=\"%s\"\n", round, ok ? 1 : 0,
                  sentence.c_str(), got.c_str());
      std::fflush(stdout);
      all.insert(all.end(), t.micros.begin(), t.micros.end());
    }
  std::printf("latency_us");
  for (double us : all)
    std::printf(" %.0f", us);
  std::printf("\n");
  key(d, XK_F12);
  pump(300ms);
  XCloseDisplay(d);
  return 0;
}
