// The writing features end to end on a real X server: text selected in a GTK entry is
// captured through XTest Control+C and the real clipboard, transformed by the fake AI
// service and pasted back over the selection; the user's clipboard survives the capture.
// The whole flow also starts from a press of the real writing shortcut. Paste-back into
// terminals: each gets its own paste key, or none at all.
#include "gtk_test_loop.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include "ai/contextual.h"
#include "ai/result_window.h"
#include "ai/selection.h"
#include "fakes/fake_ai_service.h"
#include "fakes/shell_services_fake.h"
#include "fakes/shortcut_features_fake.h"
#include "fakes/temp_data_dir.h"
#include "fakes/window_host_fake.h"
#include "host/platform.h"
#include "host/system_typing.h"
#include "hotkey/hotkeys.h"
#include "state/history.h"
#include "state/settings.h"

namespace tovk::host {
namespace {

// xterm running a program that keeps every byte the terminal sends it, unchanged (the
// terminal in raw mode, as a full-screen program has it): what a key or a paste typed.
// `options` go to xterm before the program.
class RecordingTerminal {
public:
  RecordingTerminal(const std::filesystem::path &dir, const std::string &title,
                    std::vector<std::string> options)
      : title_(title), ready_(dir / (title + ".ready")), received_(dir / (title + ".received")) {
    const std::string script =
        "stty raw -echo; : > '" + ready_.string() + "'; exec cat > '" + received_.string() + "'";
    std::vector<std::string> args = {"xterm", "-geometry", "60x6+80+80", "-title", title};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-e", "bash", "-c", script});
    std::vector<char *> argv;
    for (std::string &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "xterm", nullptr, nullptr, argv.data(), environ) != 0)
      pid_ = 0;
  }
  ~RecordingTerminal() {
    if (pid_ != 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Its top-level window once its program listens, else 0.
  NativeWindow window() const {
    if (pid_ == 0 || !std::filesystem::exists(ready_))
      return 0;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
      return 0;
    NativeWindow found = 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && found == 0; ++i) {
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
          if (title_ == name)
            found = children[i];
          XFree(name);
        }
      }
      if (children)
        XFree(children);
    }
    XCloseDisplay(d);
    return found;
  }

  std::string received() const {
    std::ifstream in(received_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }

private:
  pid_t pid_ = 0;
  std::string title_;
  std::filesystem::path ready_;
  std::filesystem::path received_;
};

// Bytes as C escapes, for a failure message.
std::string escaped(const std::string &bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
  }
  return out;
}

class WritingFlow : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = testing::use_temp_data_dir("tovk-writing-flow", clock_);
    reset_settings_for_tests();
    reset_history_for_tests();
    auto settings = store::open_store(SETTINGS_STORE);
    ASSERT_TRUE(settings);
    (*settings)->set("groq_api_key", "gsk_flow_key");

    auto made_desktop = make_platform_desktop();
    ASSERT_TRUE(made_desktop) << made_desktop.error();
    desktop_ = std::move(*made_desktop);
    clipboard_ = make_platform_clipboard(gtk_loop(), 2s);
    services_.endpoint = ai::AiEndpoint{service_.base_url(), &client_};
    services_.press = &press_;
    services_.clipboard = clipboard_.get();
    services_.keyboard = make_platform_keyboard_factory();
    services_.desktop = desktop_.get();
  }
  void TearDown() override {
    reset_settings_for_tests();
    reset_history_for_tests();
    testing::drop_temp_data_dir(root_);
  }

  // A focused entry holding `text`, all of it selected.
  EntryWindow selected_entry(const std::string &text) {
    EntryWindow w = open_entry_window();
    gtk_loop().call([&] {
      gtk_entry_set_text(GTK_ENTRY(w.entry), text.c_str());
      gtk_editable_select_region(GTK_EDITABLE(w.entry), 0, -1);
      return 0;
    });
    EXPECT_TRUE(eventually([&] { return desktop_->window_exists(w.xid); }));
    EXPECT_TRUE(desktop_->focus_target(w.xid, 100ms).has_value());
    return w;
  }

  void close(const EntryWindow &w) {
    gtk_loop().call([&] {
      gtk_widget_destroy(w.window);
      return 0;
    });
  }

  rt::ManualClock clock_;
  std::filesystem::path root_;
  fakes::FakeAiService service_;
  ai::HttpClient client_{ai::HttpClientOptions{.timeout = 5s}};
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<Clipboard> clipboard_;
  WritingPress press_;
  ai::AiServices services_;
};

TEST_F(WritingFlow, SelectionIsCapturedTransformedAndPastedBack) {
  ASSERT_TRUE(clipboard_->write_text("kept by the user").has_value());
  EntryWindow w = selected_entry("teh draft sentense");

  auto captured = ai::capture_selected_text(services_, w.xid);
  ASSERT_TRUE(captured) << captured.error();
  EXPECT_EQ(*captured, "teh draft sentense");
  // The copy went through the clipboard, which holds the user's text again.
  EXPECT_EQ(clipboard_->read_text().value_or("?"), "kept by the user");

  service_.script(fakes::completion_answer("The draft sentence.", fakes::usage_value(20, 5)));
  press_.keep_capture(*captured, w.xid);
  auto applied = ai::execute_contextual_mode(services_, *captured, "polish");
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_TRUE(eventually([&] { return entry_text(w) == "The draft sentence."; })) << entry_text(w);
  const auto request = service_.last_request().json();
  EXPECT_EQ(request["messages"].back()["content"], "teh draft sentense");
  EXPECT_NE(get_history().value_or("").find("The draft sentence."), std::string::npos);
  close(w);
}

// Alt+R pressed by XTest while the entry is in front: the grab fires, the capture copies the
// selection, the result window opens on it as an explain result, and Quick Actions' polish
// pastes the fake service's answer back into the same entry.
TEST_F(WritingFlow, TheWritingShortcutCapturesAndAPolishPastesBack) {
  fakes::InlineLoop loop;
  fakes::FakeMonitors monitors;
  fakes::FakeWindowHost windows{loop, monitors};
  for (std::string_view label : {ai::RESULT_WINDOW, ai::CONTEXTUAL_MENU}) {
    WindowDef def;
    def.label = std::string(label);
    ASSERT_TRUE(windows.declare(def).has_value());
  }
  services_.windows = &windows;
  auto shortcuts = make_platform_shortcuts();
  ASSERT_TRUE(shortcuts) << shortcuts.error();
  hotkey::HotkeyServices hotkey_services;
  hotkey_services.shortcuts = shortcuts->get();
  hotkey_services.windows = &windows;
  hotkey_services.foreground_window = [this] { return desktop_->foreground_window(); };
  hotkey::ShortcutFeatures features = fakes::idle_shortcut_features();
  features.writing_task = [this](const std::string &, std::optional<NativeWindow> front) {
    ai::run_selection_hotkey_task(services_, front);
  };
  hotkey::Hotkeys hotkeys(std::move(hotkey_services), std::move(features));
  ASSERT_TRUE(hotkeys.register_shortcuts({"Alt+R", "Alt+Space", "Ctrl+Shift+V", "Ctrl+Shift+B"}));

  ASSERT_TRUE(clipboard_->write_text("kept by the user").has_value());
  EntryWindow w = selected_entry("teh draft sentense");
  TestDisplay x;
  ASSERT_TRUE(x.d);
  XWarpPointer(x.d, None, DefaultRootWindow(x.d), 0, 0, 0, 0, 420, 310);
  x.key(XK_Alt_L, true);
  x.key(XK_r, true);
  x.key(XK_r, false);
  x.key(XK_Alt_L, false);

  ASSERT_TRUE(eventually([&] { return press_.captured_text() == "teh draft sentense"; }, 5s))
      << press_.captured_text();
  EXPECT_EQ(press_.target(), w.xid);
  EXPECT_EQ(press_.cursor(), (ScreenPoint{420, 310}));
  ASSERT_TRUE(eventually([&] {
    auto state = windows.state(ai::RESULT_WINDOW);
    return state && state->visible;
  }));
  EXPECT_EQ(press_.result(), (ResultReadyPayload{"teh draft sentense", "", "explain", "", {}}));
  EXPECT_EQ(clipboard_->read_text().value_or("?"), "kept by the user");
  EXPECT_EQ(entry_text(w), "teh draft sentense");

  // What Quick Actions runs for its first row.
  service_.script(fakes::completion_answer("The draft sentence.", fakes::usage_value(20, 5)));
  ASSERT_TRUE(desktop_->focus_target(w.xid, 100ms).has_value());
  auto applied = ai::execute_contextual_mode(services_, press_.captured_text(), "polish");
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_TRUE(eventually([&] { return entry_text(w) == "The draft sentence."; })) << entry_text(w);
  close(w);
}

// A terminal of the common kind (xterm named as one, with Shift+Control+V pasting the
// clipboard as theirs does) gets the answer through its own key. xterm as it comes has no
// key that pastes the clipboard: it gets no key at all (Control+V would reach its program
// as a literal ^V), the answer waits on the clipboard and the user is told.
TEST_F(WritingFlow, PasteBackIntoTerminals) {
  fakes::FakeNotifier notifier;
  services_.notifier = &notifier;
  {
    RecordingTerminal common(root_, "Common terminal",
                             {"-name", "lxterminal", "-class", "Lxterminal", "-xrm",
                              "*VT100.translations: #override Shift Ctrl <Key>V: "
                              "insert-selection(CLIPBOARD)"});
    NativeWindow xid = 0;
    ASSERT_TRUE(eventually([&] { return (xid = common.window()) != 0; }, 20s));
    ASSERT_TRUE(eventually([&] { return desktop_->focus_target(xid, 100ms).has_value(); }));
    press_.keep_capture("echo rough", xid);
    service_.script(fakes::completion_answer("echo better"));
    auto applied = ai::execute_contextual_mode(services_, "echo rough", "polish");
    ASSERT_TRUE(applied) << applied.error();
    EXPECT_TRUE(eventually([&] { return common.received() == "echo better"; }, 5s))
        << escaped(common.received());
  }

  RecordingTerminal xterm(root_, "Terminal", {});
  NativeWindow xid = 0;
  ASSERT_TRUE(eventually([&] { return (xid = xterm.window()) != 0; }, 20s));
  ASSERT_TRUE(eventually([&] { return desktop_->focus_target(xid, 100ms).has_value(); }));
  ASSERT_TRUE(desktop_->is_terminal(xid));
  press_.keep_capture("echo rough", xid);
  service_.script(fakes::completion_answer("echo kept"));
  auto refused = ai::execute_contextual_mode(services_, "echo rough", "polish");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), ai::NO_PASTE_KEY);
  EXPECT_EQ(clipboard_->read_text().value_or("?"), "echo kept");
  ASSERT_FALSE(notifier.shown().empty());
  EXPECT_EQ(notifier.shown().back(),
            (std::pair<std::string, std::string>{ai::NOT_PASTED_TITLE, ai::NO_PASTE_KEY}));
  // The next key the user types is the first thing the program gets.
  TestDisplay x;
  ASSERT_TRUE(x.d);
  x.key(XK_x, true);
  x.key(XK_x, false);
  EXPECT_TRUE(eventually([&] { return !xterm.received().empty(); }, 5s));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(xterm.received(), "x") << escaped(xterm.received());
}

TEST_F(WritingFlow, CaptureRefusesATargetThatIsGone) {
  EntryWindow w = selected_entry("some text");
  close(w);
  ASSERT_TRUE(eventually([&] { return !desktop_->window_exists(w.xid); }));
  auto captured = ai::capture_selected_text(services_, w.xid);
  ASSERT_FALSE(captured);
  EXPECT_EQ(captured.error(), kTargetGoneError);
}

// Another program for the caret check: run in a child process (this binary, by filter), it
// opens an entry or a button window, prints its window id and waits to be killed.
TEST(WritingFlowHelper, DISABLED_HoldAWindow) {
  const char *what = std::getenv("TOVK_HELD_WIDGET");
  if (!what)
    GTEST_SKIP();
  const NativeWindow xid = gtk_loop().call([&] {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *inside = std::string(what) == "entry" ? gtk_entry_new() : gtk_button_new();
    gtk_container_add(GTK_CONTAINER(window), inside);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(inside);
    return static_cast<NativeWindow>(GDK_WINDOW_XID(gtk_widget_get_window(window)));
  });
  std::cout << "xid=" << xid << std::endl;
  std::this_thread::sleep_for(60s);
}

// A window whose program has a focused text field shows a caret; one whose focus is on a
// button does not, nor does a window of this program or one that is gone.
TEST(WritingFlowCaret, TheAccessibilityBusTellsAFocusedTextField) {
  auto desktop = make_platform_desktop(&gtk_loop());
  ASSERT_TRUE(desktop) << desktop.error();
  // The bus's focus listener starts on the loop thread before the other program focuses.
  (void)gtk_loop().call([] { return make_platform_caret_locator(); });

  auto hold = [](const char *widget, pid_t &pid) -> NativeWindow {
    int out[2];
    if (pipe(out) != 0)
      return 0;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addclose(&files, out[0]);
    std::string env = std::string("TOVK_HELD_WIDGET=") + widget;
    std::vector<char *> envp;
    for (char **e = environ; *e; ++e)
      envp.push_back(*e);
    envp.push_back(env.data());
    envp.push_back(nullptr);
    char filter[] = "--gtest_filter=WritingFlowHelper.DISABLED_HoldAWindow";
    char disabled[] = "--gtest_also_run_disabled_tests";
    char self[] = "/proc/self/exe";
    char *args[] = {self, filter, disabled, nullptr};
    const int failed = posix_spawn(&pid, self, &files, nullptr, args, envp.data());
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    NativeWindow xid = 0;
    if (failed == 0) {
      FILE *from = fdopen(out[0], "r");
      char line[256];
      while (xid == 0 && std::fgets(line, sizeof line, from))
        std::sscanf(line, "xid=%lu", &xid);
      std::fclose(from);
    } else {
      close(out[0]);
    }
    return xid;
  };
  auto stop = [](pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  };

  pid_t entry_pid = 0;
  const NativeWindow entry = hold("entry", entry_pid);
  ASSERT_NE(entry, 0u);
  ASSERT_TRUE(eventually([&] { return (*desktop)->focus_target(entry, 100ms).has_value(); }));
  EXPECT_TRUE(eventually([&] { return (*desktop)->shows_text_caret(entry); }, 10s));
  pid_t button_pid = 0;
  const NativeWindow button = hold("button", button_pid);
  ASSERT_NE(button, 0u);
  ASSERT_TRUE(eventually([&] { return (*desktop)->focus_target(button, 100ms).has_value(); }));
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE((*desktop)->shows_text_caret(button));
  stop(button_pid);
  stop(entry_pid);
  EXPECT_FALSE((*desktop)->shows_text_caret(entry));

  EntryWindow own = open_entry_window();
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE((*desktop)->shows_text_caret(own.xid));
  gtk_loop().call([&] {
    gtk_widget_destroy(own.window);
    return 0;
  });
}

} // namespace
} // namespace tovk::host
