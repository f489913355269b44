// Plays the user of another application beside the running program (see
// writing_shortcut_test.sh). It serves the fake AI service, starts the program pointed at
// it, selects a sentence in a GTK entry of its own and presses the writing shortcut, then
// opens the selection overlay by the vision shortcut, drags a rectangle and asks about it
// (twice, the second time over the first answer), then selects a line in xterm and presses the writing shortcut there.
// It prints what it saw, one "key=value" line each, and keeps screenshots.
//   writing_driver PROGRAM LOG SCREENSHOT_DIR
// With --quit-mid-capture it plays the desktop's clipboard manager too, presses the writing
// shortcut over the sentence and ends the program (SIGTERM) in the middle of the capture,
// then prints what the program left on the clipboard.
//   writing_driver --quit-mid-capture PROGRAM LOG
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "driver_support.h"
#include "fakes/fake_ai_service.h"
#include "support/base64.h"

extern char **environ;

namespace {

using namespace tovk::driver;
namespace fakes = tovk::fakes;
namespace host = tovk::host;
namespace base64 = tovk::base64;

constexpr const char *kSelected = "teh draft sentense";

pid_t start_program(const char *program, const char *log) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  char *args[] = {const_cast<char *>(program), const_cast<char *>("--silently"), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program, &files, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&files);
  return failed ? 0 : pid;
}

bool contains(const std::string &path, const std::string &text) {
  std::ifstream in(path);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return all.find(text) != std::string::npos;
}

bool alive(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

int stop_program(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pump(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Starts xterm titled "Terminal" at (x, y) running a shell loop that prints `line` and notes
// every interrupt it gets in `interrupts`, as a program stopped by Control+C would have died.
// Waits until the program is up (its page has answered and its shortcuts are registered),
// calling `each` meanwhile; says so and stops it when it does not come up.
bool wait_up(pid_t program, const char *report, const std::string &log,
             const std::function<void()> &each) {
  const bool up = pump_until(
      [&] {
        each();
        std::error_code error;
        return !alive(program) ||
               (std::filesystem::file_size(report, error) > 0 && contains(log, "Tovra is running"));
      },
      120s);
  if (!up || !alive(program)) {
    std::printf("program=not_up\n");
    stop_program(program);
    return false;
  }
  pump(2s);
  return true;
}

pid_t start_terminal(const std::string &line, const std::string &interrupts, int x, int y) {
  const std::string script = "trap 'echo INT >> \"" + interrupts + "\"' INT; printf '%s\\n' '" +
                             line + "'; while :; do sleep 0.2; done";
  const std::string geometry = "60x6+" + std::to_string(x) + "+" + std::to_string(y);
  const char *args[] = {"xterm", "-geometry", geometry.c_str(), "-title", "Terminal", "-e",
                        "sh",    "-c",        script.c_str(),   nullptr};
  pid_t pid = 0;
  return posix_spawnp(&pid, "xterm", nullptr, nullptr, const_cast<char **>(args), environ) ? 0
                                                                                           : pid;
}

void click(Display *d, int x, int y, int times) {
  XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
  XFlush(d);
  pump(100ms);
  for (int i = 0; i < times; ++i) {
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    pump(40ms);
  }
}

std::size_t lines_in(const std::string &path) {
  std::ifstream in(path);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);)
    ++n;
  return n;
}

void print_box(const char *name, const Box &b) {
  std::printf("%s=%d,%d %dx%d viewable=%d\n", name, b.x, b.y, b.width, b.height,
              b.viewable ? 1 : 0);
}

void drag(Display *d, int x0, int y0, int x1, int y1) {
  XTestFakeMotionEvent(d, -1, x0, y0, CurrentTime);
  XFlush(d);
  pump(100ms);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XFlush(d);
  for (int step = 1; step <= 10; ++step) {
    XTestFakeMotionEvent(d, -1, x0 + (x1 - x0) * step / 10, y0 + (y1 - y0) * step / 10,
                         CurrentTime);
    XFlush(d);
    pump(30ms);
  }
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
}

// Plays the desktop's clipboard manager, as GNOME's settings daemon does on X11: a program
// that ends hands it the clipboard it holds (SAVE_TARGETS), and it keeps the text.
class ClipboardManager {
public:
  explicit ClipboardManager(Display *d)
      : d_(d), window_(XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0)),
        manager_(XInternAtom(d, "CLIPBOARD_MANAGER", False)),
        save_targets_(XInternAtom(d, "SAVE_TARGETS", False)),
        clipboard_(XInternAtom(d, "CLIPBOARD", False)), utf8_(XInternAtom(d, "UTF8_STRING", False)),
        kept_(XInternAtom(d, "TOVK_KEPT", False)) {
    XSetSelectionOwner(d, manager_, window_, CurrentTime);
    XSync(d, False);
  }
  bool running() const { return XGetSelectionOwner(d_, manager_) == window_; }
  // What a program handed over; none before one did.
  const std::optional<std::string> &kept() const { return kept_text_; }

  // Answers what arrived; called while the driver pumps.
  void serve() {
    while (XPending(d_) > 0) {
      XEvent event;
      XNextEvent(d_, &event);
      if (event.type == SelectionRequest && event.xselectionrequest.selection == manager_)
        on_save(event.xselectionrequest);
      else if (event.type == SelectionNotify && event.xselection.requestor == window_ &&
               event.xselection.selection == clipboard_)
        on_contents(event.xselection);
    }
  }

private:
  void on_save(const XSelectionRequestEvent &request) {
    if (request.target != save_targets_) {
      reply(request, None);
      return;
    }
    pending_ = request;
    XConvertSelection(d_, clipboard_, utf8_, kept_, window_, CurrentTime);
    XFlush(d_);
  }
  void on_contents(const XSelectionEvent &notify) {
    if (notify.property != None) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char *data = nullptr;
      if (XGetWindowProperty(d_, window_, kept_, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                             &count, &after, &data) == Success &&
          data != nullptr) {
        kept_text_ = std::string(reinterpret_cast<const char *>(data), count);
        XFree(data);
      }
    }
    if (pending_) {
      reply(*pending_, pending_->property);
      pending_.reset();
    }
  }
  void reply(const XSelectionRequestEvent &request, Atom property) {
    XEvent answer{};
    answer.xselection.type = SelectionNotify;
    answer.xselection.requestor = request.requestor;
    answer.xselection.selection = request.selection;
    answer.xselection.target = request.target;
    answer.xselection.property = property;
    answer.xselection.time = request.time;
    XSendEvent(d_, request.requestor, False, 0, &answer);
    XFlush(d_);
  }

  Display *d_;
  Window window_;
  Atom manager_, save_targets_, clipboard_, utf8_, kept_;
  std::optional<XSelectionRequestEvent> pending_;
  std::optional<std::string> kept_text_;
};

// The user's own clipboard text, and whether another program has taken the clipboard since.
struct UserClipboard {
  std::string text;
  bool taken = false;
};

void give_user_text(GtkClipboard *, GtkSelectionData *selection, guint, gpointer data) {
  const auto *user = static_cast<const UserClipboard *>(data);
  gtk_selection_data_set_text(selection, user->text.data(), static_cast<gint>(user->text.size()));
}

void user_text_taken(GtkClipboard *, gpointer data) {
  static_cast<UserClipboard *>(data)->taken = true;
}

int wait_exit(pid_t pid, ClipboardManager &manager, std::chrono::milliseconds bound) {
  int status = 0;
  const bool ended = pump_until(
      [&] {
        manager.serve();
        return waitpid(pid, &status, WNOHANG) == pid;
      },
      bound);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The writing shortcut over a selected sentence, and SIGTERM the moment the capture has
// taken the clipboard over.
int quit_mid_capture(const char *program_path, const std::string &log) {
  const char *report = std::getenv("TOVK_SMOKE_REPORT");
  if (!report) {
    std::fprintf(stderr, "TOVK_SMOKE_REPORT is not set\n");
    return 2;
  }
  Display *d = XOpenDisplay(nullptr);
  ClipboardManager manager(d);
  std::printf("manager_running=%d\n", manager.running() ? 1 : 0);
  const pid_t program = start_program(program_path, log.c_str());
  if (program == 0) {
    std::printf("program=not_started\n");
    return 1;
  }
  if (!wait_up(program, report, log, [&] { manager.serve(); }))
    return 1;

  UserClipboard user{"kept by the user"};
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GtkTargetList *list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry *targets = gtk_target_table_new_from_list(list, &count);
  gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), give_user_text,
                              user_text_taken, &user);
  gtk_target_table_free(targets, count);
  gtk_target_list_unref(list);

  EntryWindow notes = open_entry_window("Notes", 600, 560);
  gtk_entry_set_text(GTK_ENTRY(notes.entry), kSelected);
  gtk_editable_select_region(GTK_EDITABLE(notes.entry), 0, -1);
  XSetInputFocus(d, notes.xid, RevertToParent, CurrentTime);
  XSync(d, False);
  pump(300ms);

  key_event(d, XK_Alt_L, true);
  key_event(d, XK_r, true);
  key_event(d, XK_r, false);
  key_event(d, XK_Alt_L, false);
  const bool taken = pump_until(
      [&] {
        manager.serve();
        return user.taken;
      },
      30s);
  std::printf("capture_took_clipboard=%d\n", taken ? 1 : 0);
  kill(program, SIGTERM);
  const auto asked = std::chrono::steady_clock::now();
  const int code = wait_exit(program, manager, 60s);
  std::printf("program_exit=%d\n", code);
  std::printf("exit_ms=%lld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - asked)
                                         .count()));
  // What the clipboard holds now that the program has gone: what the manager was handed,
  // or, when nothing was, whatever an application still offers.
  if (manager.kept()) {
    std::printf("clipboard_after_quit=%s\n", manager.kept()->c_str());
  } else {
    gchar *held = gtk_clipboard_wait_for_text(clipboard);
    std::printf("clipboard_after_quit=%s\n", held ? held : "");
    g_free(held);
  }
  std::printf("entry=%s\n", entry_text(notes).c_str());
  XCloseDisplay(d);
  return 0;
}

} // namespace

// How much of `b` matches `a`, in percent (channels within 8 of each other); 0 when their
// sizes differ.
int percent_same(const host::RgbaImage &a, const host::RgbaImage &b) {
  if (a.width != b.width || a.height != b.height || a.width == 0 || a.height == 0)
    return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
    bool close = true;
    for (int c = 0; c < 3; ++c)
      close = close && std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])) <= 8;
    same += close ? 1 : 0;
  }
  return static_cast<int>(same * 100 / (std::size_t(a.width) * a.height));
}

// The first PNG image the service was sent, decoded.
std::optional<host::RgbaImage> sent_image(const fakes::FakeAiService &service) {
  constexpr std::string_view prefix = "data:image/png;base64,";
  for (const auto &request : service.requests()) {
    for (const std::string &url : request.image_urls()) {
      if (!url.starts_with(prefix))
        continue;
      auto png = base64::decode(std::string_view(url).substr(prefix.size()));
      if (!png)
        return std::nullopt;
      GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
      gdk_pixbuf_loader_write(loader, png->data(), png->size(), nullptr);
      gdk_pixbuf_loader_close(loader, nullptr);
      std::optional<host::RgbaImage> out;
      if (GdkPixbuf *sent = gdk_pixbuf_loader_get_pixbuf(loader)) {
        const int channels = gdk_pixbuf_get_n_channels(sent);
        const int stride = gdk_pixbuf_get_rowstride(sent);
        const guchar *pixels = gdk_pixbuf_get_pixels(sent);
        host::RgbaImage image;
        image.width = std::uint32_t(gdk_pixbuf_get_width(sent));
        image.height = std::uint32_t(gdk_pixbuf_get_height(sent));
        image.pixels.reserve(std::size_t(image.width) * image.height * 4);
        for (std::uint32_t y = 0; y < image.height; ++y)
          for (std::uint32_t x = 0; x < image.width; ++x) {
            const guchar *at = pixels + std::size_t(y) * stride + std::size_t(x) * channels;
            image.pixels.insert(image.pixels.end(), {at[0], at[1], at[2], 255});
          }
        out = std::move(image);
      }
      g_object_unref(loader);
      return out;
    }
  }
  return std::nullopt;
}

int main(int argc, char **argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--quit-mid-capture") {
    gtk_init(&argc, &argv);
    return quit_mid_capture(argv[2], argv[3]);
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: writing_driver PROGRAM LOG SCREENSHOT_DIR\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  const std::string shots = argv[3];
  const char *report = std::getenv("TOVK_SMOKE_REPORT");
  if (!report) {
    std::fprintf(stderr, "TOVK_SMOKE_REPORT is not set\n");
    return 2;
  }

  fakes::FakeAiService service;
  // The result window's translation card, the region question, and anything later.
  service.script(fakes::completion_answer("একটি খসড়া বাক্য।"));
  service.script(fakes::completion_answer("The area shows a text entry holding a draft sentence."));
  service.set_fallback(fakes::completion_answer("পর্দার একটি অংশ।"));
  setenv("TOVK_AI_BASE_URL", service.base_url().c_str(), 1);
  const pid_t program = start_program(argv[1], argv[2]);
  if (program == 0) {
    std::printf("program=not_started\n");
    return 1;
  }
  // Up: the page has answered and the shortcuts are registered.
  const std::string log = argv[2];
  if (!wait_up(program, report, log, [] {}))
    return 1;

  Display *d = XOpenDisplay(nullptr);
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, "kept by the user", -1);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Notes");
  gtk_window_set_default_size(GTK_WINDOW(window), 520, 60);
  gtk_window_move(GTK_WINDOW(window), 600, 560);
  GtkWidget *entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  gtk_widget_show_all(window);
  gtk_entry_set_text(GTK_ENTRY(entry), kSelected);
  gtk_widget_grab_focus(entry);
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
  pump(500ms);
  XSetInputFocus(d, GDK_WINDOW_XID(gtk_widget_get_window(window)), RevertToParent, CurrentTime);
  XSync(d, False);
  pump(300ms);

  // The writing shortcut, with the pointer where the result window should open beside.
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 300, 200);
  key_event(d, XK_Alt_L, true);
  key_event(d, XK_r, true);
  key_event(d, XK_r, false);
  key_event(d, XK_Alt_L, false);
  // Generous bounds: a loaded machine runs the sanitized page slowly.
  const bool opened = pump_until([&] { return top_box_of(d, "Tovra Result").viewable; }, 30s);
  pump_until([&] { return service.request_count() >= 1; }, 60s);
  pump(2s);
  screenshot(shots + "/writing_result.png");
  print_box("result", top_box_of(d, "Tovra Result"));
  std::printf("result_opened=%d\n", opened ? 1 : 0);
  gchar *held = gtk_clipboard_wait_for_text(clipboard);
  std::printf("clipboard=%s\n", held ? held : "");
  g_free(held);
  std::printf("entry=%s\n", gtk_entry_get_text(GTK_ENTRY(entry)));
  if (service.request_count() >= 1)
    std::printf("translated=%s\n",
                service.requests()[0].json()["messages"].back()["content"].dump().c_str());

  // What the user sees under the rectangle about to be dragged, before the overlay comes:
  // once the result window beside it has settled (the same pixels for a whole second: on a
  // busy machine the page can pause between two reads while its answer is still to come),
  // so that what is compared is what the screen shows when the shortcut is pressed.
  std::optional<host::RgbaImage> under;
  std::function<std::optional<host::RgbaImage>()> read_under;
  auto capture = host::make_platform_screen_capture();
  if (capture) {
    auto read = [&]() -> std::optional<host::RgbaImage> {
      auto screens = (*capture)->screens();
      if (!screens || screens->empty())
        return std::nullopt;
      auto image = (*capture)->capture(screens->front(), 200, 150, 400, 270);
      return image ? std::optional(std::move(*image)) : std::nullopt;
    };
    read_under = read;
  }
  const auto settle_under = [&] {
    if (!read_under)
      return;
    under = read_under();
    auto unchanged_since = std::chrono::steady_clock::now();
    pump_until(
        [&] {
          auto again = read_under();
          const auto now = std::chrono::steady_clock::now();
          if (!again || !under || again->pixels != under->pixels)
            unchanged_since = now;
          under = std::move(again);
          return now - unchanged_since >= 1s;
        },
        10s);
  };
  settle_under();

  // The vision shortcut opens the overlay over the whole screen.
  key_event(d, XK_Alt_L, true);
  key_event(d, XK_s, true);
  key_event(d, XK_s, false);
  key_event(d, XK_Alt_L, false);
  pump_until([&] { return top_box_of(d, "Tovra Selection").viewable; }, 30s);
  pump(3s);
  screenshot(shots + "/selection_overlay.png");
  print_box("overlay", top_box_of(d, "Tovra Selection"));

  drag(d, 200, 150, 600, 420);
  pump(1500ms);
  screenshot(shots + "/selection_dragged.png");
  // Inside the rectangle the overlay shows the screen as it was, clear of its dim and of
  // the rectangles drawn on the way (its border, corners and size label are the rest).
  if (read_under) {
    auto inside = read_under();
    std::printf("overlay_inside_same=%d\n", inside && under ? percent_same(*under, *inside) : -1);
  }
  // The toolbar's first button is "Ask Tovra".
  key(d, XK_Tab);
  pump(200ms);
  key(d, XK_Return);
  const bool asked = pump_until(
      [&] { return service.request_count() >= 2 && !top_box_of(d, "Tovra Selection").viewable; },
      60s);
  pump(2500ms);
  screenshot(shots + "/region_result.png");
  std::printf("region_asked=%d\n", asked ? 1 : 0);
  print_box("region_result", top_box_of(d, "Tovra Result"));
  int with_image = 0;
  for (const auto &request : service.requests()) {
    const auto images = request.image_urls();
    with_image += images.size() == 1 && images[0].starts_with("data:image/png;base64,") ? 1 : 0;
  }
  std::printf("vision_image=%d\n", with_image);
  const auto sent = sent_image(service);
  std::printf("region_pixels_same=%d\n", under && sent ? percent_same(*under, *sent) : -1);
  if (under)
    if (auto png = host::encode_png_rgba(*under)) {
      std::ofstream out(shots + "/region_under.png", std::ios::binary);
      out.write(reinterpret_cast<const char *>(png->data()), std::streamsize(png->size()));
    }
  for (const auto &request : service.requests())
    for (const std::string &url : request.image_urls())
      if (auto png = base64::decode(std::string_view(url).substr(22))) {
        std::ofstream out(shots + "/region_sent.png", std::ios::binary);
        out.write(reinterpret_cast<const char *>(png->data()), std::streamsize(png->size()));
      }

  // The overlay once more, over the screen as it is now (the region's answer beside it): a
  // use of its own, showing this screen and asking again, whatever the last use left.
  settle_under();
  const auto pressed_again = std::chrono::steady_clock::now();
  key_event(d, XK_Alt_L, true);
  key_event(d, XK_s, true);
  key_event(d, XK_s, false);
  key_event(d, XK_Alt_L, false);
  const bool again_shown =
      pump_until([&] { return top_box_of(d, "Tovra Selection").viewable; }, 30s);
  std::printf("overlay_again_ms=%lld\n",
              again_shown ? static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - pressed_again)
                                    .count())
                          : -1LL);
  pump(1500ms);
  drag(d, 200, 150, 600, 420);
  pump(1500ms);
  screenshot(shots + "/selection_again.png");
  if (read_under) {
    auto inside = read_under();
    std::printf("overlay_again_inside_same=%d\n",
                inside && under ? percent_same(*under, *inside) : -1);
  }
  const std::size_t before_again = service.request_count();
  key(d, XK_Tab);
  pump(200ms);
  key(d, XK_Return);
  std::printf("region_asked_again=%d\n",
              pump_until(
                  [&] {
                    return service.request_count() > before_again &&
                           !top_box_of(d, "Tovra Selection").viewable;
                  },
                  60s)
                  ? 1
                  : 0);
  pump(2500ms);

  // A terminal: its selection is taken without the Control+C that would interrupt the
  // program running in it.
  constexpr const char *kTerminalLine = "teh terminal sentense";
  const std::string interrupts =
      (std::filesystem::path(argv[2]).parent_path() / "terminal_interrupts").string();
  const pid_t terminal = start_terminal(kTerminalLine, interrupts, 640, 440);
  const bool terminal_up =
      terminal != 0 && pump_until([&] { return viewable(d, "Terminal"); }, 30s);
  pump(1s);
  const Window terminal_window = find_window(d, DefaultRootWindow(d), "Terminal");
  const Box at = box_of(d, terminal_window);
  // Three clicks on the first row select the line, which xterm keeps as PRIMARY.
  click(d, at.x + 40, at.y + 8, 3);
  pump(300ms);
  XSetInputFocus(d, terminal_window, RevertToParent, CurrentTime);
  XSync(d, False);
  pump(300ms);
  const std::size_t asked_before = service.request_count();
  key_event(d, XK_Alt_L, true);
  key_event(d, XK_r, true);
  key_event(d, XK_r, false);
  key_event(d, XK_Alt_L, false);
  const auto asked_about = [&](const char *text) {
    const auto requests = service.requests();
    for (std::size_t i = asked_before; i < requests.size(); ++i)
      if (requests[i].json()["messages"].dump().find(text) != std::string::npos)
        return true;
    return false;
  };
  const bool captured = pump_until([&] { return asked_about(kTerminalLine); }, 30s);
  pump(1s);
  screenshot(shots + "/terminal_result.png");
  std::printf("terminal_up=%d\n", terminal_up ? 1 : 0);
  std::printf("terminal_captured=%d\n", captured ? 1 : 0);
  std::printf("terminal_interrupts=%zu\n", lines_in(interrupts));
  std::printf("terminal_alive=%d\n", terminal != 0 && alive(terminal) ? 1 : 0);
  held = gtk_clipboard_wait_for_text(clipboard);
  std::printf("clipboard_after_terminal=%s\n", held ? held : "");
  g_free(held);
  if (terminal != 0) {
    kill(terminal, SIGTERM);
    waitpid(terminal, nullptr, 0);
  }

  XCloseDisplay(d);
  std::printf("program_exit=%d\n", stop_program(program));
  return 0;
}
