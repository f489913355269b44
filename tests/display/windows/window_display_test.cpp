// The real Linux host under Xvfb: the declared windows, the page bridge in both
// directions, the origin check and the permission policy. Every wait is bounded and ends
// as soon as what it waits for has happened.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "host/host.h"
#include "host/linux/gtk_host.h"
#include "shell/permissions.h"
#include "shell/windows.h"

namespace tovk {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct Seen {
  std::mutex mutex;
  std::set<std::string> loaded;
  std::vector<std::string> load_order;   // first loads only
  std::set<std::string> loaded_at_start; // before any window was shown
  std::vector<host::CommandCall> calls;
};

Seen &seen() {
  static Seen s;
  return s;
}

// Runs the GTK loop until `done` or `limit`; true when done.
template <class F> bool spin_until(F done, std::chrono::milliseconds limit = 30s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    if (!g_main_context_iteration(nullptr, FALSE))
      std::this_thread::sleep_for(2ms);
  }
  return true;
}

class WindowDisplay : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    root_ = std::filesystem::temp_directory_path() /
            ("tovk-window-display-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_);
    int argc = 1;
    static char name[] = "window_display_tests";
    static char *args[] = {name, nullptr};
    char **argv = args;
    host::HostOptions options;
    options.web_data_dir = root_ / "data";
    options.web_cache_dir = root_ / "cache";
    options.on_command = [](host::CommandCall call, host::CommandReply reply) {
      {
        std::lock_guard lock(seen().mutex);
        seen().calls.push_back(call);
      }
      if (call.command == "echo") {
        reply(call.args);
      } else if (call.command == "later") {
        // Answered from another thread, as a spawned command body would.
        std::thread([reply, args = call.args] { reply(args); }).detach();
      } else if (call.command == "got") {
        reply(json(nullptr));
      } else {
        reply(std::unexpected("Command " + call.command + " not found"));
      }
    };
    auto made = host::create_host(argc, argv, std::move(options));
    ASSERT_TRUE(made) << made.error();
    host_ = std::move(*made);
    host_->windows().set_event_handler([](const host::WindowEvent &e) {
      if (e.kind == host::WindowEventKind::page_loaded) {
        std::lock_guard lock(seen().mutex);
        if (seen().loaded.insert(e.label).second)
          seen().load_order.push_back(e.label);
      }
      return host::WindowEventAnswer{};
    });
    ASSERT_TRUE(shell::declare_windows(host_->windows()));
    std::vector<std::string> deferred;
    for (const host::WindowDef &def : shell::declared_windows())
      if (def.page_on_first_show)
        deferred.push_back(def.label);
    const std::size_t at_start = shell::declared_windows().size() - deferred.size();
    ASSERT_TRUE(spin_until([&] {
      std::lock_guard lock(seen().mutex);
      return seen().loaded.size() >= at_start;
    })) << "not every page loaded";
    // A moment for a page that should not load to show that it does not.
    spin_until([] { return false; }, 500ms);
    {
      std::lock_guard lock(seen().mutex);
      seen().loaded_at_start = seen().loaded;
    }
    // The other tests reach every page: the first show of the rest loads theirs.
    for (const std::string &label : deferred) {
      ASSERT_TRUE(host_->windows().show(label));
      ASSERT_TRUE(host_->windows().hide(label));
    }
    ASSERT_TRUE(spin_until([] {
      std::lock_guard lock(seen().mutex);
      return seen().loaded.size() >= shell::declared_windows().size();
    })) << "a page did not load with its window's first show";
  }
  static void TearDownTestSuite() {
    host_.reset();
    // The web process may still be writing the pages' storage while it winds down.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  static host::WindowHost &windows() { return host_->windows(); }

  // Runs `body` as an async function in the page of `label`; its result as text.
  static std::string in_page(std::string_view label, const std::string &body) {
    auto *window = host::linux_host::find_web_window(*host_, label);
    EXPECT_NE(window, nullptr) << label;
    if (!window)
      return {};
    std::optional<std::string> answer;
    window->call_async(body, [&](bool ok, std::string text) {
      answer = ok ? std::move(text) : "script failed: " + text;
    });
    EXPECT_TRUE(spin_until([&] { return answer.has_value(); })) << "no answer from " << label;
    return answer.value_or("");
  }

  static std::vector<host::CommandCall> calls_named(std::string_view name) {
    std::lock_guard lock(seen().mutex);
    std::vector<host::CommandCall> out;
    for (const auto &c : seen().calls)
      if (c.command == name)
        out.push_back(c);
    return out;
  }

  static inline std::filesystem::path root_;
  static inline std::unique_ptr<host::Host> host_;
};

// The top-level X window titled `title`, as another client sees it.
Window find_x_window(Display *d, const std::string &title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      char *name = nullptr;
      if (XFetchName(d, children[i], &name) && name) {
        if (title == name)
          found = children[i];
        XFree(name);
      }
    }
    XFree(children);
  }
  return found;
}

std::string describe(std::expected<host::Size, std::string> s) {
  return s ? std::to_string(s->width) + "x" + std::to_string(s->height) : s.error();
}

// Before any other test sizes a window: every window shows at its declared size, the
// fixed ones too, whatever height their page would like.
// "main" is declared first: its page loads at once, and the hidden pages only after it.
TEST_F(WindowDisplay, TheFirstWindowsPageLoadsBeforeTheHiddenOnes) {
  std::lock_guard lock(seen().mutex);
  ASSERT_FALSE(seen().load_order.empty());
  EXPECT_EQ(seen().load_order.front(), "main");
}

// The windows nothing shows at start load their pages with their first show only.
TEST_F(WindowDisplay, AWindowShownLaterLoadsItsPageWithItsFirstShow) {
  std::lock_guard lock(seen().mutex);
  std::set<std::string> expected;
  for (const host::WindowDef &def : shell::declared_windows())
    if (!def.page_on_first_show)
      expected.insert(def.label);
  EXPECT_EQ(seen().loaded_at_start, expected);
  EXPECT_FALSE(expected.contains("contextual-menu"));
  EXPECT_FALSE(expected.contains("dictation-hud"));
  EXPECT_FALSE(expected.contains("result-window"));
}

TEST_F(WindowDisplay, EveryShownWindowHasItsDeclaredInnerSize) {
  for (const host::WindowDef &def : shell::declared_windows()) {
    ASSERT_TRUE(windows().show(def.label));
    const bool sized = spin_until(
        [&] {
          return windows().inner_size(def.label) ==
                 std::expected<host::Size, std::string>(def.size);
        },
        5s);
    EXPECT_TRUE(sized) << def.label << " is " << describe(windows().inner_size(def.label))
                       << ", declared " << def.size.width << "x" << def.size.height;
    ASSERT_TRUE(windows().hide(def.label));
  }
}

// A place or a centring asked for while a window is hidden holds when it is shown again,
// even after another client (the user, through the window manager) moved it.
TEST_F(WindowDisplay, APlaceSetWhileHiddenHoldsAfterAMoveFromOutside) {
  Display *x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  auto at = [](std::string_view label, host::Point p) {
    return spin_until(
        [&] {
          return windows().outer_position(label) == std::expected<host::Point, std::string>(p);
        },
        5s);
  };
  const struct {
    std::string label;
    std::string title;
    bool centre;
    host::Point home;
  } cases[] = {
      {"tovk-bar", "TOVK Bar", false, {830, 0}},
      {"voice-input", "Tovra Bilingual Voice", true, {(1920 - 920) / 2, (1080 - 500) / 2}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(windows().set_position(c.label, c.home, host::Unit::logical));
    ASSERT_TRUE(windows().show(c.label));
    ASSERT_TRUE(at(c.label, c.home));
    const Window xw = find_x_window(x, c.title);
    ASSERT_NE(xw, 0u);
    XMoveWindow(x, xw, 100, 600);
    XSync(x, False);
    ASSERT_TRUE(at(c.label, {100, 600}));
    ASSERT_TRUE(windows().hide(c.label));
    if (c.centre)
      ASSERT_TRUE(windows().center(c.label));
    else
      ASSERT_TRUE(windows().set_position(c.label, c.home, host::Unit::logical));
    ASSERT_TRUE(windows().show(c.label));
    EXPECT_TRUE(at(c.label, c.home));
    // The server agrees: the window really is there.
    XWindowAttributes attributes;
    EXPECT_TRUE(spin_until([&] {
      XGetWindowAttributes(x, xw, &attributes);
      return attributes.x == c.home.x && attributes.y == c.home.y;
    }));
    ASSERT_TRUE(windows().hide(c.label));
  }
  XCloseDisplay(x);
}

TEST_F(WindowDisplay, WindowsAreCreatedHiddenAndShownPlacedAndHiddenOnRequest) {
  for (const host::WindowDef &def : shell::declared_windows()) {
    EXPECT_TRUE(windows().exists(def.label)) << def.label;
    EXPECT_FALSE(windows().is_visible(def.label)) << def.label;
  }
  auto primary = host_->monitors().primary();
  ASSERT_TRUE(primary && *primary);
  EXPECT_EQ((*primary)->bounds.width, 1920);
  EXPECT_EQ((*primary)->bounds.height, 1080);

  ASSERT_TRUE(windows().set_size("main", {1000, 700}, host::Unit::logical));
  ASSERT_TRUE(windows().set_position("main", {100, 50}, host::Unit::logical));
  ASSERT_TRUE(windows().show("main"));
  ASSERT_TRUE(windows().focus("main"));
  EXPECT_TRUE(windows().is_visible("main"));
  EXPECT_TRUE(spin_until([] {
    return windows().inner_size("main") ==
               std::expected<host::Size, std::string>(host::Size{1000, 700}) &&
           windows().outer_position("main") ==
               std::expected<host::Point, std::string>(host::Point{100, 50});
  })) << "main is "
      << windows().inner_size("main")->width << "x" << windows().inner_size("main")->height
      << " at " << windows().outer_position("main")->x << ","
      << windows().outer_position("main")->y;
  EXPECT_EQ(windows().scale_factor("main"), 1.0);

  // From another thread the same calls hop to the loop (which this thread keeps running).
  std::optional<bool> hidden;
  std::thread other([&] { hidden = windows().hide("main").has_value(); });
  EXPECT_TRUE(spin_until([&] { return hidden.has_value(); }));
  other.join();
  EXPECT_TRUE(hidden.value_or(false));
  EXPECT_FALSE(windows().is_visible("main"));
}

// A window shown while its page still loads (the region overlay is made and shown at once) is
// mapped once the page has loaded: WebKit draws a view whose page has not painted yet by
// holding the program's whole loop for up to half a second. Meanwhile the window counts as
// shown, and hiding it then keeps it hidden.
TEST_F(WindowDisplay, AWindowShownWhileItsPageLoadsIsMappedOnceItHasLoaded) {
  Display *x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  const auto viewable = [&](const std::string &title) {
    const Window xw = find_x_window(x, title);
    XWindowAttributes attributes;
    return xw != 0 && XGetWindowAttributes(x, xw, &attributes) &&
           attributes.map_state == IsViewable;
  };
  const auto loaded = [](const std::string &label) {
    std::lock_guard lock(seen().mutex);
    return seen().loaded.contains(label);
  };

  const std::string overlay(shell::SELECTION_OVERLAY_WINDOW);
  const std::string title(host::windows::title_of(overlay));
  ASSERT_TRUE(windows().declare(shell::selection_overlay_def(std::nullopt)));
  ASSERT_TRUE(windows().show(overlay));
  ASSERT_TRUE(windows().focus(overlay));
  EXPECT_TRUE(windows().is_visible(overlay));
  bool loaded_when_mapped = false;
  ASSERT_TRUE(spin_until(
      [&] {
        if (!viewable(title))
          return false;
        loaded_when_mapped = loaded(overlay);
        return true;
      },
      10s))
      << "the overlay never showed";
  EXPECT_TRUE(loaded_when_mapped) << "mapped before its page had loaded";
  ASSERT_TRUE(windows().hide(overlay));

  host::WindowDef late = shell::selection_overlay_def(std::nullopt);
  late.label = "late";
  late.title = "Late Window";
  late.page_on_first_show = true;
  ASSERT_TRUE(windows().declare(late));
  ASSERT_TRUE(windows().show("late"));
  ASSERT_TRUE(windows().hide("late"));
  EXPECT_FALSE(windows().is_visible("late"));
  ASSERT_TRUE(spin_until([&] { return loaded("late"); }, 10s));
  spin_until([] { return false; }, 300ms);
  EXPECT_FALSE(viewable("Late Window")) << "a window hidden while its page loaded came back";
  EXPECT_FALSE(windows().is_visible("late"));
  XCloseDisplay(x);
}

// A window whose page outlives it (the region overlay, made again for each use): the next
// window of its label shows the same page at once, its scripts' state and its bridge intact.
TEST_F(WindowDisplay, TheNextWindowOfALabelTakesUpThePageTheLastOneLeft) {
  Display *x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  host::WindowDef def = shell::selection_overlay_def(std::nullopt);
  def.label = "kept";
  def.title = "Kept Window";
  ASSERT_TRUE(def.page_outlives_window);
  ASSERT_TRUE(windows().declare(def));
  ASSERT_TRUE(windows().show("kept"));
  ASSERT_TRUE(spin_until([] {
    std::lock_guard lock(seen().mutex);
    return seen().loaded.contains("kept");
  }));
  ASSERT_EQ(in_page("kept", "window.__use = 'first'; return 1;"), "1");
  ASSERT_TRUE(windows().destroy("kept"));
  EXPECT_FALSE(windows().exists("kept"));

  const Window gone = find_x_window(x, "Kept Window");
  ASSERT_TRUE(windows().declare(def));
  ASSERT_TRUE(windows().show("kept"));
  EXPECT_TRUE(spin_until(
      [&] {
        const Window xw = find_x_window(x, "Kept Window");
        XWindowAttributes attributes;
        return xw != 0 && xw != gone && XGetWindowAttributes(x, xw, &attributes) &&
               attributes.map_state == IsViewable;
      },
      2s))
      << "the window made again did not show at once";
  EXPECT_EQ(in_page("kept", "return String(window.__use);"), "first");
  EXPECT_EQ(in_page("kept", R"(return JSON.stringify(
      await window.__TOVK__.invoke("echo", {use: 2}));)"),
            R"({"use":2})");
  // Left in its window: the end of the program takes the page back from it.
  XCloseDisplay(x);
}

TEST_F(WindowDisplay, ACommandMakesTheRoundTripThroughTheRealBridge) {
  EXPECT_EQ(in_page("main", R"(return JSON.stringify(
      await window.__TOVK__.invoke("echo", {text: "হ্যালো", n: 2}));)"),
            R"({"n":2,"text":"হ্যালো"})");
  EXPECT_EQ(in_page("quick-ask", R"(return JSON.stringify(
      await window.__TOVK__.invoke("later", {from: "thread"}));)"),
            R"({"from":"thread"})");
  EXPECT_EQ(in_page("main", R"(try { await window.__TOVK__.invoke("nothing"); return "resolved"; }
      catch (e) { return String(e); })"),
            "Command nothing not found");
  auto echoes = calls_named("echo");
  ASSERT_FALSE(echoes.empty());
  EXPECT_EQ(echoes.back().window_label, "main");
  EXPECT_EQ(calls_named("later").back().window_label, "quick-ask");
}

TEST_F(WindowDisplay, EventsReachEveryWindowOrOnlyTheOneNamed) {
  for (const host::WindowDef &def : shell::declared_windows())
    ASSERT_EQ(in_page(def.label, R"(
      for (const name of ["test-event", "fence"])
        window.__TOVK__.listen(name, (payload) =>
          window.__TOVK__.invoke("got", {event: name, payload}));
      return "listening";)"),
              "listening");

  auto got = [](std::string_view event) {
    std::map<std::string, json> by_window;
    for (const auto &c : calls_named("got"))
      if (c.args["event"] == event)
        by_window[c.window_label] = c.args["payload"];
    return by_window;
  };
  ASSERT_TRUE(host_->events().broadcast("test-event", R"({"n":1})"));
  ASSERT_TRUE(spin_until([&] { return got("test-event").size() == 8; }));
  for (const auto &[label, payload] : got("test-event"))
    EXPECT_EQ(payload, json::parse(R"({"n":1})")) << label;

  ASSERT_TRUE(host_->events().emit_to("quick-ask", "test-event", R"({"n":2})"));
  // Events to one page arrive in order: once every page has seen the fence, a page that
  // had been sent n=2 has seen it too.
  ASSERT_TRUE(host_->events().broadcast("fence", "null"));
  ASSERT_TRUE(spin_until([&] { return got("fence").size() == 8; }));
  for (const auto &[label, payload] : got("test-event"))
    EXPECT_EQ(payload["n"], label == "quick-ask" ? 2 : 1) << label;
  EXPECT_EQ(host_->events().emit_to("nowhere", "test-event", "1").error(),
            "Window nowhere not found");
}

TEST_F(WindowDisplay, APageOfAnotherOriginCannotSendCommands) {
  host::WindowDef def;
  def.label = "foreign-test";
  ASSERT_TRUE(windows().declare(def));
  {
    std::lock_guard lock(seen().mutex);
    seen().loaded.erase("foreign-test");
  }
  // Wait for the app page first, so the foreign load is the last one.
  ASSERT_TRUE(spin_until([] {
    std::lock_guard lock(seen().mutex);
    return seen().loaded.contains("foreign-test");
  }));
  {
    std::lock_guard lock(seen().mutex);
    seen().loaded.erase("foreign-test");
  }
  host::linux_host::find_web_window(*host_, "foreign-test")
      ->load_foreign_page_for_tests("<html><body>elsewhere</body></html>",
                                    "https://example.invalid/");
  ASSERT_TRUE(spin_until([] {
    std::lock_guard lock(seen().mutex);
    return seen().loaded.contains("foreign-test");
  }));
  const std::size_t before = calls_named("echo").size();
  EXPECT_EQ(in_page("foreign-test", R"(
      const bridge = typeof window.__TOVK__;
      try {
        await window.webkit.messageHandlers.tovk.postMessage(
            JSON.stringify({cmd: "echo", args: {}}));
        return bridge + " accepted";
      } catch (e) { return bridge + " refused: " + (e.message || e); })"),
            "undefined refused: Commands are accepted only from Tovra's own pages.");
  EXPECT_EQ(calls_named("echo").size(), before);
  ASSERT_TRUE(windows().destroy("foreign-test"));
  EXPECT_FALSE(windows().exists("foreign-test"));
}

TEST_F(WindowDisplay, OwnPagesGetNotificationsWithoutAPromptOnlyWithThePolicy) {
  ASSERT_TRUE(shell::configure_window_permissions(windows(), "main"));
  const std::string ask = R"(return await Notification.requestPermission();)";
  EXPECT_EQ(in_page("main", ask), "granted");
  EXPECT_NE(in_page("result-window", ask), "granted");
}

// WebKit keeps only the first 524,288 characters of a one-line <input>; Quick Ask's question
// field takes a longer paste whole and sends all of it.
TEST_F(WindowDisplay, QuickAskTakesAPasteLongerThanAOneLineFieldHolds) {
  std::string text;
  for (int i = 0; i < 20'000; ++i)
    text += "A line of a long pasted report.\n";
  text.pop_back();
  ASSERT_GT(text.size(), 524'288u);
  ASSERT_TRUE(windows().show("quick-ask"));
  EXPECT_EQ(in_page("quick-ask", R"(
      const deadline = Date.now() + 10000;
      let field;
      while (!(field = document.querySelector('[data-slot="quick-ask-input"]'))) {
        if (Date.now() > deadline) return "no field";
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      field.focus();
      // Put in as the page's own code would, through the field's value: WebKit's editor is
      // slow with a text this long, and the value holds the field's length limit as well.
      const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value").set;
      setter.call(field, "A line of a long pasted report.\n".repeat(20000).trimEnd());
      field.dispatchEvent(new Event("input", {bubbles: true}));
      await new Promise((resolve) => setTimeout(resolve, 0));
      const kept = field.value.length;
      field.dispatchEvent(new KeyboardEvent("keydown", {key: "Enter", bubbles: true, cancelable: true}));
      return String(kept);)"),
            std::to_string(text.size()));
  ASSERT_TRUE(spin_until([] { return !calls_named("ask_followup_question").empty(); }));
  const json messages = calls_named("ask_followup_question").back().args["messages"];
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["content"], text);
  EXPECT_TRUE(windows().hide("quick-ask"));
}

} // namespace
} // namespace tovk
