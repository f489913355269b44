// Plays the user of another application next to the running program (see
// phonetic_typing_test.sh): opens a GTK entry, switches Bangla typing on by its shortcut,
// types a Roman sentence by XTest on the layout's own keys, then prints what the entry holds
// and where the candidate popup stood, and saves a screenshot.
//   phonetic_driver SCREENSHOT.png TEXT
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "host/platform.h"
#include "host/png_encode.h"

namespace {

using namespace std::chrono_literals;

void pump(std::chrono::milliseconds for_how_long) {
  const auto end = std::chrono::steady_clock::now() + for_how_long;
  while (std::chrono::steady_clock::now() < end) {
    while (gtk_events_pending())
      gtk_main_iteration_do(FALSE);
    std::this_thread::sleep_for(5ms);
  }
}

// The top-level window titled `title`, searched below the root.
Window find_window(Display *d, Window w, const std::string &title) {
  char *name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool same = title == name;
    XFree(name);
    if (same)
      return w;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n))
    return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i)
    found = find_window(d, children[i], title);
  if (children)
    XFree(children);
  return found;
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

Box box_of(Display *d, Window w) {
  XWindowAttributes a{};
  Box b;
  if (!w || !XGetWindowAttributes(d, w, &a))
    return b;
  Window child = 0;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &b.x, &b.y, &child);
  b.width = a.width;
  b.height = a.height;
  b.viewable = a.map_state == IsViewable;
  return b;
}

void key(Display *d, KeySym sym) {
  const KeyCode code = XKeysymToKeycode(d, sym);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
}

} // namespace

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

  auto capture = tovk::host::make_platform_screen_capture();
  auto screens = capture ? (*capture)->screens() : std::unexpected(std::string());
  if (screens && !screens->empty()) {
    const auto &screen = screens->front();
    auto image = (*capture)->capture(screen, 0, 0, 1280, 800);
    if (image) {
      auto png = tovk::host::encode_png_rgba(*image);
      if (png) {
        std::ofstream out(argv[1], std::ios::binary);
        out.write(reinterpret_cast<const char *>(png->data()),
                  static_cast<std::streamsize>(png->size()));
      }
    }
  }
  // Esc types the open word's Roman letters back; then the entry holds the sentence.
  key(d, XK_Escape);
  pump(500ms);
  std::printf("entry=%s\n", gtk_entry_get_text(GTK_ENTRY(entry)));
  XCloseDisplay(d);
  return 0;
}
