// What the display tests' desktop session needs beyond the services' own tools:
//   desktop_tool wait-wm              until a window manager runs on $DISPLAY
//   desktop_tool wait-compositor      until a compositing manager runs on $DISPLAY
//   desktop_tool unlock-keyring       unlocks the login keyring with the password on stdin,
//                                     as the user's login does (no prompt)
// Each waits at most 20 s, polling the condition itself; exits 0 when it holds.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gio/gio.h>

namespace {

using namespace std::chrono_literals;

template <class Pred> bool wait_for(Pred holds) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The EWMH check window a window manager sets on the root once it manages the screen.
bool window_manager_runs(Display *d) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  const bool set = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                      &format, &count, &after, &data) == Success &&
                   type == XA_WINDOW && count == 1;
  if (data)
    XFree(data);
  return set;
}

// A compositing manager owns the screen's _NET_WM_CM_S{n} selection.
bool compositor_runs(Display *d) {
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
  return XGetSelectionOwner(d, XInternAtom(d, name.c_str(), False)) != None;
}

int wait_on_display(bool (*holds)(Display *), const char *what) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "desktop_tool: cannot open the display\n");
    return 1;
  }
  const bool ok = wait_for([&] { return holds(d); });
  XCloseDisplay(d);
  if (!ok)
    std::fprintf(stderr, "desktop_tool: no %s within 20 s\n", what);
  return ok ? 0 : 1;
}

// gnome-keyring's own unlock with the password, over one connection: the "plain" session
// it opens belongs to that connection.
int unlock_keyring() {
  const std::string password((std::istreambuf_iterator<char>(std::cin)),
                             std::istreambuf_iterator<char>());
  GError *error = nullptr;
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "desktop_tool: %s\n", error->message);
    return 1;
  }
  GVariant *opened = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
      "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (!opened) {
    std::fprintf(stderr, "desktop_tool: %s\n", error->message);
    return 1;
  }
  GVariant *output = nullptr;
  const char *session = nullptr;
  g_variant_get(opened, "(v&o)", &output, &session);
  GVariant *secret = g_variant_new(
      "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1),
      "text/plain");
  GVariant *done = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
      "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
      g_variant_new("(o@(oayays))", "/org/freedesktop/secrets/collection/login", secret), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  g_variant_unref(output);
  g_variant_unref(opened);
  if (!done) {
    std::fprintf(stderr, "desktop_tool: %s\n", error->message);
    return 1;
  }
  g_variant_unref(done);
  g_object_unref(bus);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "wait-wm")
    return wait_on_display(window_manager_runs, "window manager");
  if (command == "wait-compositor")
    return wait_on_display(compositor_runs, "compositing manager");
  if (command == "unlock-keyring")
    return unlock_keyring();
  std::fprintf(stderr, "usage: desktop_tool wait-wm | wait-compositor | unlock-keyring\n");
  return 2;
}
