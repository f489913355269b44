// Plays the user of another application next to the running program (see
// phonetic_typing_test.sh): opens a GTK entry, switches Bangla typing on by its shortcut,
// types a Roman sentence by XTest on the layout's own keys, then prints what the entry holds
// and where the candidate popup stood, and saves a screenshot.
//   phonetic_driver SCREENSHOT.png TEXT
#include <cstdio>
#include <string>

#include <X11/keysym.h>

#include "driver_support.h"

using namespace tovk::driver;

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: phonetic_driver SCREENSHOT.png TEXT\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Notes");
  gtk_window_set_default_size(GTK_WINDOW(window), 520, 60);
  gtk_window_move(GTK_WINDOW(window), 300, 500);
  GtkWidget *entry = gtk_entry_new();
  PangoFontDescription *font = pango_font_description_from_string("Noto Sans Bengali 16");
  gtk_widget_override_font(entry, font);
  pango_font_description_free(font);
  gtk_container_add(GTK_CONTAINER(window), entry);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(entry);
  pump(500ms);

  Display *d = XOpenDisplay(nullptr);
  const Window own = GDK_WINDOW_XID(gtk_widget_get_window(window));
  XSetInputFocus(d, own, RevertToParent, CurrentTime);
  XSync(d, False);

  // The floating bar is up; Bangla typing is switched on by its shortcut (F12).
  const Window bar = find_window(d, DefaultRootWindow(d), "TOVK Bar");
  if (!box_of(d, bar).viewable) {
    std::printf("bar=missing\n");
    return 1;
  }
  key(d, XK_F12);
  pump(1500ms);

  const std::string text = argv[2];
  for (char c : text) {
    key(d, c == ' ' ? XK_space : XK_a + (c - 'a'));
    pump(60ms);
  }
  // Type one more word and leave it open to catch the popup beside its caret.
  for (char c : std::string("ami"))
    key(d, XK_a + (c - 'a')), pump(80ms);
  pump(800ms);
  const Window popup = find_window(d, DefaultRootWindow(d), "Tovra Phonetic");
  const Box p = box_of(d, popup);
  const Box e = box_of(d, own);
  std::printf("popup=%d,%d %dx%d viewable=%d entry=%d,%d %dx%d\n", p.x, p.y, p.width, p.height,
              p.viewable ? 1 : 0, e.x, e.y, e.width, e.height);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  std::printf("focus_kept=%d\n", focus == own ? 1 : 0);

  screenshot(argv[1]);
  // Esc types the open word's Roman letters back; then the entry holds the sentence.
  key(d, XK_Escape);
  pump(500ms);
  std::printf("entry=%s\n", gtk_entry_get_text(GTK_ENTRY(entry)));
  XCloseDisplay(d);
  return 0;
}
