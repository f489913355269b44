// System-wide typing on a real X server (run it under Xvfb): a paragraph typed key by key by
// XTest into a GTK entry, with the hook, the engine worker, the relay and the injector of
// the program. Each iteration is one key: the time from the key's press until the entry
// shows the text that key should give. Keys after which the text stays the same are typed
// but not timed. Counters give the median and the slowest in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "global_phonetic/typing.h"
#include "host/platform.h"
#include "host/system_typing.h"
#include "keyboard_keys.h"
#include "phonetic/engine_worker.h"
#include "user_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Keys go through keystrokes alone here (no accessibility bus), and a GTK entry's
// Backspace over ো or ৌ puts back part of the sign, so words whose candidate changes such
// a sign while typed ("tomake": তোমাক, then তমাকে) would leave the entry out of step.
constexpr std::string_view kParagraph =
    "ami bhalobashi amar sonar bangla ami bhalobasi chirodin akash batash amar prane bajay "
    "banshi ";

// The entry lives on a GTK loop of its own; its "changed" signal wakes the waiting bench.
struct Entry {
  GtkWidget *window = nullptr;
  GtkWidget *entry = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  std::string text;
};

void on_changed(GtkEditable *editable, gpointer data) {
  auto *e = static_cast<Entry *>(data);
  std::lock_guard lock(e->mutex);
  e->text = gtk_entry_get_text(GTK_ENTRY(editable));
  e->changed.notify_all();
}

void BM_KeyToInjectedText(benchmark::State &state) {
  Entry e;
  std::promise<unsigned long> shown;
  std::thread gtk([&] {
    gtk_init(nullptr, nullptr);
    e.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    e.entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(e.window), e.entry);
    g_signal_connect(e.entry, "changed", G_CALLBACK(on_changed), &e);
    gtk_widget_show_all(e.window);
    gtk_widget_grab_focus(e.entry);
    gtk_widget_realize(e.window);
    shown.set_value(GDK_WINDOW_XID(gtk_widget_get_window(e.window)));
    gtk_main();
  });
  const unsigned long xid = shown.get_future().get();
  auto desktop = tovk::host::make_platform_desktop();
  if (!desktop || !(*desktop)->focus_target(xid, 100ms)) {
    state.SkipWithError("no X display to type into");
    g_idle_add(
        [](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
    gtk.join();
    return;
  }

  auto worker = tovk::phonetic::PhoneticWorker::start(
      tovk::phonetic::real_engine_factory(tovk::bench::empty_user_dir().string()));
  auto ask = [&](const std::string &word) {
    auto reply = (*worker)->suggest(word, Clock::now() + 60s);
    return reply && *reply ? **reply : tovk::phonetic::PhoneticSuggestions{};
  };
  // What the entry should show after each key.
  std::vector<std::string> expected;
  {
    std::string committed, word;
    for (char c : kParagraph) {
      if (c == ' ') {
        auto a = ask(word);
        committed += (a.suggestions.empty() ? word : a.suggestions[a.selected_index]) + " ";
        word.clear();
        expected.push_back(committed);
      } else {
        word += c;
        auto a = ask(word);
        expected.push_back(committed +
                           (a.suggestions.empty() ? word : a.suggestions[a.selected_index]));
      }
    }
  }

  // The keyboard's own keycodes, before typing puts symbols on spare ones.
  Display *user = XOpenDisplay(nullptr);
  const tovk::driver::KeyboardKeys keys(user);
  tovk::global_phonetic::PhoneticTyping typing;
  tovk::global_phonetic::TypingServices services;
  services.make_hook = [](tovk::host::TypingHookHandlers handlers) {
    return tovk::host::make_platform_typing_hook(std::move(handlers));
  };
  services.make_injector = tovk::host::make_platform_injector_factory();
  auto shared = *worker;
  services.relay.suggest =
      [shared](std::string word) -> std::optional<tovk::phonetic::PhoneticSuggestions> {
    auto reply = shared->suggest(std::move(word), Clock::now() + tovk::phonetic::QUICK_DEADLINE);
    if (!reply || !*reply)
      return std::nullopt;
    return **reply;
  };
  services.relay.remember = [](std::string, std::uint64_t) {};
  services.relay.emit = [](const tovk::PhoneticGlobalUpdate &) {};
  typing.init(std::move(services));
  if (!typing.start()) {
    XCloseDisplay(user);
    state.SkipWithError("the keyboard hook could not be installed");
    return;
  }

  std::vector<double> micros;
  std::size_t next = 0;
  std::string before;
  for (auto _ : state) {
    if (next == kParagraph.size()) { // untimed: start the paragraph again
      next = 0;
      g_idle_add(
          [](gpointer data) -> gboolean {
            gtk_entry_set_text(GTK_ENTRY(static_cast<Entry *>(data)->entry), "");
            return G_SOURCE_REMOVE;
          },
          &e);
      std::unique_lock lock(e.mutex);
      e.changed.wait_for(lock, 2s, [&] { return e.text.empty(); });
      before.clear();
    }
    const char c = kParagraph[next];
    const KeySym sym = c == ' ' ? XK_space : XK_a + (c - 'a');
    const std::string &want = expected[next];
    const bool timed = want != before;
    const auto start = Clock::now();
    XTestFakeKeyEvent(user, keys.code(sym), True, CurrentTime);
    XTestFakeKeyEvent(user, keys.code(sym), False, CurrentTime);
    XFlush(user);
    bool shown = false;
    std::string got;
    {
      std::unique_lock lock(e.mutex);
      shown = e.changed.wait_for(lock, 3s, [&] { return e.text == want; });
      got = e.text;
    }
    if (!shown) {
      // Every later key would wait out its time too: stop with what the entry shows.
      state.SkipWithError(("after key " + std::to_string(next) + " the entry shows \"" + got +
                           "\", not \"" + want + "\"")
                              .c_str());
      break;
    }
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    if (timed)
      micros.push_back(s * 1e6);
    before = want;
    ++next;
  }
  typing.stop();
  XCloseDisplay(user);
  g_idle_add(
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk.join();
  if (!micros.empty()) {
    std::ranges::sort(micros);
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
  }
}

BENCHMARK(BM_KeyToInjectedText)
    ->UseManualTime()
    ->Iterations(kParagraph.size() * 4)
    ->Unit(benchmark::kMillisecond);

} // namespace
