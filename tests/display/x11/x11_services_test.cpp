// The X11 back-ends against a real X server (run under Xvfb by CTest): shortcuts fired
// and refused, text typed into a GTK entry, the clipboard, screen capture, the foreground
// window and the cursor. GTK runs its loop on a thread of its own here.
// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include <unistd.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "base/utf8.h"
#include "fakes/shortcut_features_fake.h"
#include "global_phonetic/typing.h"
#include "gtk_test_loop.h"
#include "host/linux/x11_error_trap.h"
#include "host/platform.h"
#include "host/png_encode.h"
#include "host/system_typing.h"
#include "hotkey/hotkeys.h"
#include "phonetic/engine_worker.h"
#include "shell/shortcut_setup.h"
#include "support/paths.h"
#include "support/store.h"

namespace tovk::host {
namespace {

using namespace std::chrono_literals;

class Recorder {
public:
  ShortcutHandler handler() {
    return [this](ShortcutState state) {
      std::lock_guard lock(mutex_);
      states_.push_back(state);
    };
  }
  std::vector<ShortcutState> states() {
    std::lock_guard lock(mutex_);
    return states_;
  }

private:
  std::mutex mutex_;
  std::vector<ShortcutState> states_;
};

TEST(X11Shortcuts, XTestPressFiresTheGrabAlsoWithCapsLockOn) {
  auto shortcuts = make_platform_shortcuts();
  ASSERT_TRUE(shortcuts) << shortcuts.error();
  Recorder recorder;
  auto grab = (*shortcuts)->grab({Modifier::control | Modifier::alt, "KeyK"}, recorder.handler());
  ASSERT_TRUE(grab) << grab.error();

  TestDisplay x;
  ASSERT_TRUE(x.d);
  auto press_shortcut = [&] {
    x.key(XK_Control_L, true);
    x.key(XK_Alt_L, true);
    x.key(XK_k, true);
    x.key(XK_k, false);
    x.key(XK_Alt_L, false);
    x.key(XK_Control_L, false);
  };
  press_shortcut();
  ASSERT_TRUE(eventually([&] { return recorder.states().size() == 2; }));
  EXPECT_EQ(recorder.states(),
            (std::vector<ShortcutState>{ShortcutState::pressed, ShortcutState::released}));

  XkbLockModifiers(x.d, XkbUseCoreKbd, LockMask, LockMask);
  XSync(x.d, False);
  press_shortcut();
  EXPECT_TRUE(eventually([&] { return recorder.states().size() == 4; }));
  XkbLockModifiers(x.d, XkbUseCoreKbd, LockMask, 0);
  XSync(x.d, False);

  // Control+K alone is another shortcut; after the grab is dropped nothing fires.
  x.key(XK_Control_L, true);
  x.key(XK_k, true);
  x.key(XK_k, false);
  x.key(XK_Control_L, false);
  grab->reset();
  press_shortcut();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(recorder.states().size(), 4u);
}

TEST(X11Shortcuts, KeyTakenByAnotherClientIsRefused) {
  TestDisplay other;
  ASSERT_TRUE(other.d);
  const KeyCode f9 = XKeysymToKeycode(other.d, XK_F9);
  XGrabKey(other.d, f9, Mod1Mask, DefaultRootWindow(other.d), False, GrabModeAsync, GrabModeAsync);
  XSync(other.d, False);

  auto shortcuts = make_platform_shortcuts();
  ASSERT_TRUE(shortcuts);
  Recorder recorder;
  const Accelerator alt_f9{Modifier::alt, "F9"};
  auto refused = (*shortcuts)->grab(alt_f9, recorder.handler());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Alt+F9 is already taken by another program.");

  // Once the other client lets go, the key is ours; a second grab of ours is refused
  // without asking the server.
  XUngrabKey(other.d, f9, Mod1Mask, DefaultRootWindow(other.d));
  XSync(other.d, False);
  auto ours = (*shortcuts)->grab(alt_f9, recorder.handler());
  ASSERT_TRUE(ours) << ours.error();
  EXPECT_EQ((*shortcuts)->grab(alt_f9, recorder.handler()).error(),
            "Alt+F9 is already registered.");

  // Dropping our grab gives every variant back: the other client can take it again.
  ours->reset();
  linux_host::X11ErrorTrap trap(other.d);
  XGrabKey(other.d, f9, Mod1Mask | LockMask, DefaultRootWindow(other.d), False, GrabModeAsync,
           GrabModeAsync);
  EXPECT_EQ(trap.sync_and_take(), 0);
}

// GDK installs its own process-wide handler while one of its traps is pushed, and drops the
// errors of connections it did not open: a refused grab must still be seen as refused.
TEST(X11ErrorTrap, CatchesItsConnectionsErrorsWhateverHandlerIsInstalled) {
  TestDisplay holder, other;
  ASSERT_TRUE(holder.d && other.d);
  const KeyCode f10 = XKeysymToKeycode(holder.d, XK_F10);
  XGrabKey(holder.d, f10, Mod1Mask, DefaultRootWindow(holder.d), False, GrabModeAsync,
           GrabModeAsync);
  XSync(holder.d, False);

  int code = 0;
  {
    linux_host::X11ErrorTrap trap(other.d);
    const XErrorHandler before = XSetErrorHandler(+[](Display *, XErrorEvent *) { return 0; });
    XGrabKey(other.d, f10, AnyModifier, DefaultRootWindow(other.d), False, GrabModeAsync,
             GrabModeAsync);
    code = trap.sync_and_take();
    XSetErrorHandler(before);
  }
  EXPECT_EQ(code, BadAccess);
  XUngrabKey(holder.d, f10, Mod1Mask, DefaultRootWindow(holder.d));
  XSync(holder.d, False);
}

TEST(X11Keyboard, TypesTextIntoAGtkEntryAndTheWindowIsInFront) {
  auto desktop = make_platform_desktop();
  ASSERT_TRUE(desktop) << desktop.error();
  EntryWindow w = open_entry_window();
  ASSERT_TRUE(eventually([&] { return (*desktop)->window_exists(w.xid); }));
  ASSERT_TRUE((*desktop)->focus_target(w.xid, 100ms).has_value());
  EXPECT_EQ((*desktop)->foreground_window(), w.xid);

  auto typer = make_platform_keyboard_factory()();
  ASSERT_TRUE(typer) << typer.error();
  // Latin with and without Shift, then Bangla, which no key of the layout gives.
  const std::string text = "Hi, Tovra! আমি বাংলা";
  ASSERT_TRUE((*typer)->type_text(text).has_value());
  EXPECT_TRUE(eventually([&] { return entry_text(w) == text; })) << entry_text(w);
  ASSERT_TRUE((*typer)->tap(EditKey::backspace, 2).has_value());
  EXPECT_TRUE(eventually([&] { return entry_text(w) == "Hi, Tovra! আমি বাং"; })) << entry_text(w);
  EXPECT_FALSE((*typer)->type_text("bell\a").has_value());

  // The paste of the writing features: clipboard text, then Control+V.
  typer->reset();
  auto clipboard = make_platform_clipboard(gtk_loop(), 2s);
  ASSERT_TRUE(clipboard->write_text(" pasted").has_value());
  auto keyboard = make_platform_keyboard_factory()();
  ASSERT_TRUE(keyboard) << keyboard.error();
  ASSERT_TRUE(send_control_shortcut(**keyboard, Key::v, 30ms).has_value());
  EXPECT_TRUE(eventually([&] { return entry_text(w) == "Hi, Tovra! আমি বাং pasted"; }))
      << entry_text(w);
  keyboard->reset();

  gtk_loop().call([&] {
    gtk_widget_destroy(w.window);
    return 0;
  });
  EXPECT_TRUE(eventually([&] { return !(*desktop)->window_exists(w.xid); }));
  EXPECT_EQ((*desktop)->check_target_in_front(w.xid).error(), kTargetGoneError);
}

// More distinct characters than the server has spare keycodes (Xvfb has about twenty), and
// a second text that needs keycodes the first one typed with: every character comes out,
// in order.
TEST(X11Keyboard, TypesMoreCharactersThanThereAreSpareKeys) {
  auto desktop = make_platform_desktop();
  ASSERT_TRUE(desktop) << desktop.error();
  EntryWindow w = open_entry_window();
  ASSERT_TRUE(eventually([&] { return (*desktop)->window_exists(w.xid); }));
  ASSERT_TRUE((*desktop)->focus_target(w.xid, 100ms).has_value());
  auto keyboard = make_platform_keyboard_factory()();
  ASSERT_TRUE(keyboard) << keyboard.error();
  const std::string first = "অআইঈউঊঋএঐওঔকখগঘঙচছজঝঞটঠডঢণতথদধনপফবভমযরলশষসহ";
  const std::string second = "০১২৩৪৫৬৭৮৯ কখগ";
  ASSERT_TRUE((*keyboard)->type_text(first).has_value());
  ASSERT_TRUE((*keyboard)->type_text(second).has_value());
  EXPECT_TRUE(eventually([&] { return entry_text(w) == first + second; })) << entry_text(w);
  keyboard->reset();
  gtk_loop().call([&] {
    gtk_widget_destroy(w.window);
    return 0;
  });
}

// Reads the CLIPBOARD selection as UTF-8 from a client of its own, as another program would.
std::optional<std::string> foreign_clipboard_text() {
  TestDisplay x;
  Window w = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(x.d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(x.d, "UTF8_STRING", False);
  const Atom property = XInternAtom(x.d, "TOVK_TEST", False);
  XConvertSelection(x.d, clipboard, utf8, property, w, CurrentTime);
  XFlush(x.d);
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < deadline) {
    XEvent event;
    if (!XCheckTypedWindowEvent(x.d, w, SelectionNotify, &event)) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    if (event.xselection.property == None)
      return std::nullopt;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    XGetWindowProperty(x.d, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    std::string text(reinterpret_cast<char *>(data), count);
    XFree(data);
    return text;
  }
  return std::nullopt;
}

TEST(GtkClipboard, WrittenTextIsReadBackHereAndByOtherPrograms) {
  auto clipboard = make_platform_clipboard(gtk_loop(), 2s);
  const std::string text = "clip বাংলা \"quoted\"\nline two";
  ASSERT_TRUE(clipboard->write_text(text).has_value());
  EXPECT_EQ(clipboard->read_text().value(), text);
  EXPECT_EQ(foreign_clipboard_text(), text);
  // From the loop thread itself the read must not deadlock.
  auto on_loop = gtk_loop().call([&] { return clipboard->read_text(); });
  EXPECT_EQ(on_loop.value(), text);
  ASSERT_TRUE(clipboard->write_text("").has_value());
  EXPECT_EQ(clipboard->read_text().value(), "");
}

// A loaded machine can keep the program's own loop from a call for longer than the owner is
// given: that wait is not the owner's, and the clipboard is neither misread nor lost.
TEST(GtkClipboard, ABusyLoopOfOurOwnIsWaitedForOnlyTheOwnerIsBounded) {
  auto clipboard = make_platform_clipboard(gtk_loop(), 300ms);
  ASSERT_TRUE(clipboard->write_text("kept").has_value());
  const auto busy = [] { gtk_loop().post([] { std::this_thread::sleep_for(900ms); }); };
  busy();
  auto snapshot = clipboard->snapshot();
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error();
  EXPECT_FALSE(snapshot->formats.empty());
  busy();
  ASSERT_TRUE(clipboard->write_text("marker").has_value());
  busy();
  ASSERT_TRUE(clipboard->restore(*snapshot).has_value());
  busy();
  EXPECT_EQ(clipboard->read_text().value(), "kept");
}

// Another program owning the clipboard, on a connection of its own, that takes `pace` over
// each answer and, after `answers` of them, answers no more (an owner that hung).
class SlowOwner {
public:
  SlowOwner(std::chrono::milliseconds pace, int answers)
      : pace_(pace), answers_(answers), thread_([this] { serve(); }) {
    std::unique_lock lock(mutex_);
    owning_.wait(lock, [&] { return owns_; });
  }
  ~SlowOwner() {
    stop_ = true;
    thread_.join();
  }

private:
  void serve() {
    TestDisplay x;
    const Window w = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(x.d, "CLIPBOARD", False);
    const Atom targets = XInternAtom(x.d, "TARGETS", False);
    const Atom utf8 = XInternAtom(x.d, "UTF8_STRING", False);
    const Atom forms[] = {targets,
                          utf8,
                          XInternAtom(x.d, "text/plain;charset=utf-8", False),
                          XInternAtom(x.d, "TEXT", False),
                          XA_STRING,
                          XInternAtom(x.d, "text/plain", False)};
    XSetSelectionOwner(x.d, clipboard, w, CurrentTime);
    XSync(x.d, False);
    {
      std::lock_guard lock(mutex_);
      owns_ = XGetSelectionOwner(x.d, clipboard) == w;
    }
    owning_.notify_all();
    const std::string text = "slow owner";
    while (!stop_) {
      XEvent event;
      if (!XCheckTypedWindowEvent(x.d, w, SelectionRequest, &event)) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      if (answers_-- <= 0)
        continue;
      std::this_thread::sleep_for(pace_);
      const XSelectionRequestEvent &asked = event.xselectionrequest;
      XSelectionEvent told{};
      told.type = SelectionNotify;
      told.requestor = asked.requestor;
      told.selection = asked.selection;
      told.target = asked.target;
      told.property = asked.property;
      told.time = asked.time;
      if (asked.target == targets)
        XChangeProperty(x.d, asked.requestor, asked.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(forms), std::size(forms));
      else
        XChangeProperty(x.d, asked.requestor, asked.property, asked.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
      XSendEvent(x.d, asked.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&told));
      XFlush(x.d);
    }
  }

  std::chrono::milliseconds pace_;
  int answers_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::condition_variable owning_;
  bool owns_ = false;
  std::thread thread_;
};

// A snapshot asks the owner for every form in turn: an owner answering each in good time is
// kept however long all of them take together, and one that stops answering is given up on.
TEST(GtkClipboard, ASnapshotBoundsEachAnswerOfTheOwnerNotAllOfThem) {
  auto clipboard = make_platform_clipboard(gtk_loop(), 400ms);
  {
    SlowOwner owner(150ms, 100);
    const auto started = std::chrono::steady_clock::now();
    auto snapshot = clipboard->snapshot();
    ASSERT_TRUE(snapshot.has_value()) << snapshot.error();
    EXPECT_GT(std::chrono::steady_clock::now() - started, 400ms); // the case this is about
    EXPECT_EQ(snapshot->formats.size(), 5u);
    for (const ClipboardFormat &f : snapshot->formats)
      EXPECT_EQ(f.data, "slow owner") << f.name;
    // From the loop thread itself, too.
    auto on_loop = gtk_loop().call([&] { return clipboard->snapshot(); });
    ASSERT_TRUE(on_loop.has_value()) << on_loop.error();
    EXPECT_EQ(on_loop->formats.size(), 5u);
  }
  {
    SlowOwner hung(0ms, 3); // the list of forms and two of them
    const auto started = std::chrono::steady_clock::now();
    auto snapshot = clipboard->snapshot();
    ASSERT_FALSE(snapshot.has_value());
    EXPECT_EQ(snapshot.error(), "The clipboard did not answer in time.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  }
}

TEST(X11ScreenCapture, CapturesAWindowOfKnownColour) {
  GtkWidget *window = gtk_loop().call([] {
    GtkWidget *w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(w), 120, 90);
    gtk_window_move(GTK_WINDOW(w), 50, 60);
    GtkWidget *area = gtk_drawing_area_new();
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *cr, gpointer) {
                       cairo_set_source_rgb(cr, 0x20 / 255.0, 0xa0 / 255.0, 0xf0 / 255.0);
                       cairo_paint(cr);
                       return TRUE;
                     }),
                     nullptr);
    gtk_container_add(GTK_CONTAINER(w), area);
    gtk_widget_show_all(w);
    return w;
  });
  auto capture = make_platform_screen_capture();
  ASSERT_TRUE(capture) << capture.error();
  auto screens = (*capture)->screens();
  ASSERT_TRUE(screens && !screens->empty());
  auto solid = [](const RgbaImage &image) {
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
      if (image.pixels[i] != 0x20 || image.pixels[i + 1] != 0xa0 || image.pixels[i + 2] != 0xf0 ||
          image.pixels[i + 3] != 0xff)
        return false;
    return true;
  };
  std::expected<RgbaImage, std::string> image;
  EXPECT_TRUE(eventually([&] {
    image = (*capture)->capture(screens->front(), 60, 70, 40, 30);
    return image && solid(*image);
  }));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 40u);
  EXPECT_EQ(image->height, 30u);
  EXPECT_TRUE(encode_png_rgba(*image).has_value());
  // Clipped at the screen's far corner; nothing left beyond it.
  const ScreenInfo s = screens->front();
  auto corner = (*capture)->capture(s, s.width - 10, s.height - 5, 100, 100);
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->width, 10u);
  EXPECT_EQ(corner->height, 5u);
  EXPECT_EQ((*capture)->capture(s, s.width, 0, 20, 20).error(), kEmptyCaptureError);
  gtk_loop().call([&] {
    gtk_widget_destroy(window);
    return 0;
  });
}

// A data folder of the test's own for the stores and the tray's icon theme.
struct TempData {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tovk-x11-" + std::to_string(::getpid()));
  TempData() {
    std::filesystem::create_directories(root);
    paths::set_base_dirs_for_tests(root, root / "state");
    store::reset_stores_for_tests(nullptr);
  }
  ~TempData() {
    store::reset_stores_for_tests(nullptr);
    paths::set_base_dirs_for_tests(std::nullopt, std::nullopt);
    std::filesystem::remove_all(root);
  }
};

class RecordingNotifier final : public Notifier {
public:
  std::vector<std::string> titles;

protected:
  void do_notify(std::string_view title, std::string_view) override { titles.emplace_back(title); }
};

TEST(X11Hotkeys, PressesReachTheirFeaturesAndATakenKeyIsNoticed) {
  TempData data;
  auto shortcuts = make_platform_shortcuts();
  ASSERT_TRUE(shortcuts) << shortcuts.error();
  std::mutex mutex;
  std::vector<std::string> calls;
  auto record = [&](std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  };
  auto seen = [&](const std::string &call) {
    std::lock_guard lock(mutex);
    return std::count(calls.begin(), calls.end(), call);
  };
  hotkey::HotkeyServices services;
  services.shortcuts = shortcuts->get();
  services.foreground_window = [] { return std::optional<NativeWindow>(77); };
  services.key_hook = make_platform_single_key_hook;
  services.spawn = [](std::function<void()> task) { task(); };
  hotkey::ShortcutFeatures features = fakes::idle_shortcut_features();
  features.writing_task = [&](const std::string &text, std::optional<NativeWindow>) {
    record("writing " + text);
  };
  features.open_voice = [&](NativeWindow front) -> std::expected<void, std::string> {
    record("voice " + std::to_string(front));
    return {};
  };
  hotkey::Hotkeys hotkeys(std::move(services), std::move(features));
  hotkeys.init_voice_key_hook();
  ASSERT_TRUE(hotkeys.register_shortcuts({"Alt+R", "Alt+Space", "F1", "F12"}));

  TestDisplay x;
  ASSERT_TRUE(x.d);
  auto alt_r = [&] {
    x.key(XK_Alt_L, true);
    x.key(XK_r, true);
    x.key(XK_r, false);
    x.key(XK_Alt_L, false);
  };
  alt_r();
  EXPECT_TRUE(eventually([&] { return seen("writing Alt+R") == 1; }));
  // F1 goes to the key hook, whose thread grabs it a moment after the registration.
  EXPECT_TRUE(eventually([&] {
    x.key(XK_F1, true);
    x.key(XK_F1, false);
    return seen("voice 77") > 0;
  }));

  // Another program holds the new writing key: the old set stays in force.
  TestDisplay other;
  const KeyCode w = XKeysymToKeycode(other.d, XK_w);
  XGrabKey(other.d, w, ControlMask | Mod1Mask, DefaultRootWindow(other.d), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other.d, False);
  EXPECT_EQ(hotkeys.register_shortcuts({"Ctrl+Alt+W", "Alt+Space", "F1", "F12"}).error(),
            "Writing shortcut 'Ctrl+Alt+W' is already in use. Please choose a different "
            "shortcut.");
  alt_r();
  EXPECT_TRUE(eventually([&] { return seen("writing Alt+R") == 2; }));

  // At start-up the same conflict is told to the user.
  auto settings = store::open_store("settings.json");
  ASSERT_TRUE(settings);
  (*settings)->set("hotkey", "Ctrl+Alt+W");
  RecordingNotifier notifier;
  shell::register_initial_shortcuts(hotkeys, &notifier, "settings.json");
  EXPECT_EQ(notifier.titles, std::vector<std::string>{"Hotkey conflict"});
}

TEST(X11Desktop, CursorPositionFollowsThePointer) {
  auto desktop = make_platform_desktop();
  ASSERT_TRUE(desktop);
  TestDisplay x;
  XWarpPointer(x.d, None, DefaultRootWindow(x.d), 0, 0, 0, 0, 123, 45);
  XSync(x.d, False);
  EXPECT_EQ((*desktop)->cursor_position().value(), (ScreenPoint{123, 45}));
  EXPECT_FALSE((*desktop)->window_exists(0x7ffffff));
}

TEST(X11Desktop, AWindowsProcessIsItsNetWmPid) {
  auto desktop = make_platform_desktop();
  ASSERT_TRUE(desktop);
  TestDisplay x;
  const Window w = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 0, 0, 10, 10, 0, 0, 0);
  const Atom pid_atom = XInternAtom(x.d, "_NET_WM_PID", False);
  const auto set_pid = [&](unsigned long pid) {
    XChangeProperty(x.d, w, pid_atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&pid), 1);
    XSync(x.d, False);
  };
  EXPECT_EQ((*desktop)->window_process(w), std::nullopt); // it does not say
  set_pid(4242);
  EXPECT_EQ((*desktop)->window_process(w), 4242);
  set_pid(5353);
  EXPECT_EQ((*desktop)->window_process(w), 5353);
  XDestroyWindow(x.d, w);
  XSync(x.d, False);
  EXPECT_EQ((*desktop)->window_process(w), std::nullopt);
}

// System-wide Bangla typing end to end: the user's keys come by XTest on the layout's own
// keycodes, the hook grabs them, the real engine answers, and the injector types Bangla
// into a GTK entry.
class PhoneticTypingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                     ("tovk-x11-phonetic-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*dir_);
    auto worker = phonetic::PhoneticWorker::start(phonetic::real_engine_factory(dir_->string()));
    ASSERT_TRUE(worker);
    worker_ = new std::shared_ptr<phonetic::PhoneticWorker>(std::move(*worker));
    // The first answer waits for the engine to be built.
    ASSERT_TRUE((*worker_)->suggest("ami", std::chrono::steady_clock::now() + 60s));
  }
  static void TearDownTestSuite() {
    delete worker_;
    std::filesystem::remove_all(*dir_);
    delete dir_;
  }

  void SetUp() override {
    desktop_ = std::move(make_platform_desktop().value());
    w_ = open_entry_window();
    ASSERT_TRUE(eventually([&] { return desktop_->window_exists(w_.xid); }));
    ASSERT_TRUE(desktop_->focus_target(w_.xid, 100ms).has_value());
    global_phonetic::TypingServices services;
    // The entry is this process's own window: the hook must treat it as another program's.
    services.make_hook = [](TypingHookHandlers handlers) {
      return make_platform_typing_hook(std::move(handlers), false);
    };
    services.make_injector = make_platform_injector_factory();
    auto worker = *worker_;
    services.relay.suggest =
        [worker](std::string word) -> std::optional<phonetic::PhoneticSuggestions> {
      auto reply = worker->suggest(std::move(word),
                                   std::chrono::steady_clock::now() + phonetic::QUICK_DEADLINE);
      if (!reply || !*reply)
        return std::nullopt;
      return **reply;
    };
    services.relay.remember = [](std::string, std::uint64_t) {};
    services.relay.emit = [](const PhoneticGlobalUpdate &) {};
    typing_.init(std::move(services));
  }

  void TearDown() override {
    typing_.stop();
    gtk_loop().call([&] {
      gtk_widget_destroy(w_.window);
      return 0;
    });
  }

  // The engine's candidates for a word, and the one it preselects.
  static phonetic::PhoneticSuggestions answer(const std::string &word) {
    auto reply = (*worker_)->suggest(word, std::chrono::steady_clock::now() + 10s);
    return reply && *reply ? **reply : phonetic::PhoneticSuggestions{};
  }
  static std::string preselected(const std::string &word) {
    auto a = answer(word);
    return a.suggestions.empty() ? "" : a.suggestions[a.selected_index];
  }

  // With no time between keys: faster than anyone types, so that keys queue behind each
  // grabbed press and behind the text the relay types.
  void press(KeySym sym) {
    user_.key(sym, true);
    user_.key(sym, false);
  }
  void type(std::string_view roman) {
    for (char c : roman) {
      if (c == ' ')
        press(XK_space);
      else if (c >= 'a' && c <= 'z')
        press(XK_a + (c - 'a'));
      else if (c >= '0' && c <= '9')
        press(XK_0 + (c - '0'));
    }
  }
  bool shows(const std::string &text) {
    return eventually([&] { return entry_text(w_) == text; });
  }

  static inline std::filesystem::path *dir_ = nullptr;
  static inline std::shared_ptr<phonetic::PhoneticWorker> *worker_ = nullptr;
  std::unique_ptr<Desktop> desktop_;
  EntryWindow w_;
  TestDisplay user_;
  global_phonetic::PhoneticTyping typing_;
};

TEST_F(PhoneticTypingTest, TypesASentenceInBangla) {
  ASSERT_TRUE(typing_.start());
  // The hook's grabs must not take the focus from the entry at each key: toolkits drop
  // their text's focus in between, and edits through the bus are refused then.
  static std::atomic<int> focus_outs{0};
  focus_outs = 0;
  gtk_loop().call([&] {
    return g_signal_connect(w_.entry, "focus-out-event",
                            G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer) -> gboolean {
                              ++focus_outs;
                              return FALSE;
                            }),
                            nullptr);
  });
  type("ami tomake bhalobashi ");
  const std::string expected =
      preselected("ami") + " " + preselected("tomake") + " " + preselected("bhalobashi") + " ";
  EXPECT_TRUE(shows(expected)) << entry_text(w_);
  EXPECT_EQ(focus_outs.load(), 0);
}

TEST_F(PhoneticTypingTest, ArrowsEscapeDigitsAndBackspaceDuringAWord) {
  ASSERT_TRUE(typing_.start());
  const auto ami = answer("ami");
  ASSERT_GE(ami.suggestions.size(), 2u);
  const std::size_t n = ami.suggestions.size();
  const std::size_t sel = ami.selected_index;
  // Without the accessibility bus a word is typed whole when it ends (a toolkit's Backspace
  // may take back only part of a Bangla sign): the arrows move its choice meanwhile.
  type("ami");
  press(XK_Down);
  press(XK_space);
  std::string text = ami.suggestions[(sel + 1) % n] + " ";
  EXPECT_TRUE(shows(text)) << entry_text(w_);
  type("ami");
  press(XK_Down);
  press(XK_Up);
  press(XK_Escape);
  text += "ami";
  EXPECT_TRUE(shows(text)) << "Esc types the Roman letters: " << entry_text(w_);
  type(" ami2");
  text += " " + ami.suggestions[1];
  EXPECT_TRUE(shows(text)) << entry_text(w_);
  // Digits pass outside a word; Backspace takes back a word not yet typed, then reaches
  // the entry.
  type("1 o");
  press(XK_BackSpace);
  press(XK_BackSpace);
  text += "1";
  EXPECT_TRUE(shows(text)) << entry_text(w_);

  typing_.stop();
  type("ami");
  EXPECT_TRUE(shows(text + "ami")) << "keys pass untouched after stop: " << entry_text(w_);
}

TEST_F(PhoneticTypingTest, AStartStopStormLeavesOneGrabSet) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        if ((i + t) % 2 == 0)
          (void)typing_.start();
        else
          typing_.stop();
      }
    });
  for (auto &t : threads)
    t.join();
  ASSERT_TRUE(typing_.start());
  TestDisplay other;
  // The hook grabs its keys on the window that has the focus (a grab elsewhere would take
  // the focus from it at every key).
  auto grab_a = [&] {
    linux_host::X11ErrorTrap trap(other.d);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(other.d, &focus, &revert);
    const KeyCode a = XKeysymToKeycode(other.d, XK_a);
    XGrabKey(other.d, a, 0, focus, False, GrabModeAsync, GrabModeAsync);
    const int error = trap.sync_and_take();
    if (error == 0)
      XUngrabKey(other.d, a, 0, focus);
    XSync(other.d, False);
    return error;
  };
  EXPECT_EQ(grab_a(), BadAccess) << "typing holds the key";
  typing_.stop();
  EXPECT_EQ(grab_a(), 0) << "no grab is left behind";
  type("ab");
  EXPECT_TRUE(shows("ab"));
}

} // namespace
} // namespace tovk::host
