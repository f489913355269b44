#pragma once
// What the programs that play a user beside the running program share: GTK's loop pumped
// while waiting, top-level windows found by title, their place on the screen, XTest keys,
// and a screenshot of the whole screen.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "host/platform.h"
#include "host/png_encode.h"
#include "keyboard_keys.h"

namespace tovk::driver {

using namespace std::chrono_literals;

inline void pump(std::chrono::milliseconds for_how_long) {
  const auto end = std::chrono::steady_clock::now() + for_how_long;
  while (std::chrono::steady_clock::now() < end) {
    while (gtk_events_pending())
      gtk_main_iteration_do(FALSE);
    std::this_thread::sleep_for(5ms);
  }
}

// Pumps until `done` holds or `bound` has passed; whether it held.
template <class Pred> bool pump_until(Pred done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    pump(20ms);
  }
  return true;
}

// The window titled `title`, searched below `w`, at most `depth` levels down (-1: all).
inline Window find_window(Display *d, Window w, const std::string &title, int depth = -1) {
  char *name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    const bool same = title == name;
    XFree(name);
    if (same)
      return w;
  }
  if (depth == 0)
    return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n))
    return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i)
    found = find_window(d, children[i], title, depth - 1);
  if (children)
    XFree(children);
  return found;
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

inline Box box_of(Display *d, Window w) {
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

inline Box box_of(Display *d, const std::string &title) {
  return box_of(d, find_window(d, DefaultRootWindow(d), title));
}

// The same for a top-level window (under a window manager's frame, or not), found in a few
// round trips rather than a walk of every window on the screen: a driver that owns the
// clipboard answers no one while it walks, and polling with whole walks kept it from
// answering most of the time.
inline Box top_box_of(Display *d, const std::string &title) {
  return box_of(d, find_window(d, DefaultRootWindow(d), title, 2));
}

inline void key_event(Display *d, KeySym sym, bool down) {
  XTestFakeKeyEvent(d, keyboard_keycode(d, sym), down, CurrentTime);
  XFlush(d);
}

inline void key(Display *d, KeySym sym) {
  key_event(d, sym, true);
  key_event(d, sym, false);
}

// The whole first screen as a PNG at `path`; false when it could not be taken.
inline bool screenshot(const std::string &path) {
  auto capture = host::make_platform_screen_capture();
  if (!capture)
    return false;
  auto screens = (*capture)->screens();
  if (!screens || screens->empty())
    return false;
  const auto &screen = screens->front();
  auto image = (*capture)->capture(screen, 0, 0, static_cast<std::uint32_t>(screen.width),
                                   static_cast<std::uint32_t>(screen.height));
  if (!image)
    return false;
  auto png = host::encode_png_rgba(*image);
  if (!png)
    return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(png->data()), static_cast<std::streamsize>(png->size()));
  return static_cast<bool>(out);
}

// Whether the window titled `title` is on screen now.
inline bool viewable(Display *d, const std::string &title) {
  return box_of(d, title).viewable;
}

// A GTK window holding one entry in a Bangla-capable font, shown and focused.
struct EntryWindow {
  GtkWidget *window = nullptr;
  GtkWidget *entry = nullptr;
  Window xid = 0;
};

inline EntryWindow open_entry_window(const char *title, int x, int y) {
  EntryWindow w;
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), title);
  gtk_window_set_default_size(GTK_WINDOW(w.window), 520, 60);
  gtk_window_move(GTK_WINDOW(w.window), x, y);
  w.entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(w.window), w.entry);
  gtk_widget_show_all(w.window);
  gtk_widget_grab_focus(w.entry);
  pump(500ms);
  w.xid = GDK_WINDOW_XID(gtk_widget_get_window(w.window));
  return w;
}

inline std::string entry_text(const EntryWindow &w) {
  return gtk_entry_get_text(GTK_ENTRY(w.entry));
}

} // namespace tovk::driver
