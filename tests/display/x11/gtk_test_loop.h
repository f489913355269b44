#pragma once
// What the X11 display tests share: GTK's loop on a thread of its own, a second X client
// for synthetic keys, a GTK window holding one entry, and a bounded wait.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "host/desktop.h"
#include "host/event_loop.h"

namespace tovk::host {

using namespace std::chrono_literals;

// GTK's loop on its own thread, reached through post like the program's loop.
class GtkThreadLoop final : public EventLoop {
public:
  GtkThreadLoop() {
    std::promise<void> ready;
    thread_ = std::thread([this, &ready] {
      gtk_init(nullptr, nullptr);
      loop_ = g_main_loop_new(nullptr, FALSE);
      id_ = std::this_thread::get_id();
      ready.set_value();
      g_main_loop_run(loop_);
    });
    ready.get_future().wait();
  }
  ~GtkThreadLoop() override {
    quit(0);
    thread_.join();
  }
  void post(std::function<void()> task) override {
    auto *heap = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()> *>(data))();
          return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
  }
  bool on_loop_thread() const override { return std::this_thread::get_id() == id_; }
  int run() override { return 0; }
  void quit(int) override {
    if (loop_)
      g_main_loop_quit(loop_);
  }

  // Runs `f` on the loop thread and waits for its result.
  template <class F> auto call(F f) {
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    post([&task] { task(); });
    return result.get();
  }

private:
  std::thread thread_;
  GMainLoop *loop_ = nullptr;
  std::thread::id id_;
};

inline GtkThreadLoop &gtk_loop() {
  static GtkThreadLoop loop;
  return loop;
}

// A second X client of the test's own, for synthetic keys and competing grabs.
struct TestDisplay {
  Display *d = XOpenDisplay(nullptr);
  ~TestDisplay() {
    if (d)
      XCloseDisplay(d);
  }
  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down, CurrentTime);
    XSync(d, False);
  }
};

template <class Pred> bool eventually(Pred pred, std::chrono::milliseconds bound = 3s) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

struct EntryWindow {
  GtkWidget *window = nullptr;
  GtkWidget *entry = nullptr;
  NativeWindow xid = 0;
};

inline EntryWindow open_entry_window() {
  return gtk_loop().call([] {
    EntryWindow w;
    w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    w.entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(w.window), w.entry);
    gtk_window_move(GTK_WINDOW(w.window), 400, 300);
    gtk_widget_show_all(w.window);
    gtk_widget_grab_focus(w.entry);
    w.xid = GDK_WINDOW_XID(gtk_widget_get_window(w.window));
    return w;
  });
}

inline std::string entry_text(const EntryWindow &w) {
  return gtk_loop().call([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(w.entry))); });
}

} // namespace tovk::host
