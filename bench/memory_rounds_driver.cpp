// The driver of bench/memory_rounds.sh: a user who keeps the program all day. It serves a
// stand-in AI service, measures a one-view WebKitGTK program for the yardstick, then starts
// the program and plays rounds of use until the time is up, each round as a user would:
// the dashboard opened and one chat message sent, Quick Ask opened and 50 words typed and
// asked, the writing shortcut over a selected sentence with its result window, the region
// overlay with a rectangle asked about, and the voice window. SETTLE_SECONDS after each round
// (and after the start) it prints the anonymous memory (Anonymous: of /proc/PID/smaps_rollup) of
// the program and its WebKit processes, split between them. STEPS, when given, names the steps a
// round takes (of chat, quick-ask, result, region, voice, comma-separated; or dashboard, the
// dashboard opened and closed with no message), to tell which one grows. BENCH_IDLE_SECONDS, when
// set, leaves the program alone that long after its start and again after the rounds (the
// rounds keep their SECONDS) and prints the CPU it used meanwhile.
//   memory_rounds_driver PROGRAM ONE_VIEW LOG SECONDS SETTLE_SECONDS [STEPS]
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include "driver_support.h"
#include "fakes/fake_ai_service.h"

extern char **environ;

namespace {

using namespace tovk::driver;
namespace fakes = tovk::fakes;
using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string> &argv, const char *log) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  std::vector<char *> args;
  for (const auto &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  return failed ? 0 : pid;
}

bool alive(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> out;
  for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    char state = 0;
    int ppid = 0;
    if (close != std::string::npos &&
        std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2)
      out[std::stoi(name)] = ppid;
  }
  return out;
}

long anon_kib(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  while (rollup >> key) {
    long value = 0;
    if (key == "Anonymous:" && rollup >> value)
      return value;
    rollup.ignore(4096, '\n');
  }
  return 0;
}

std::string name_of(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The program and its WebKit processes (a speech browser it started is not its memory).
struct TreeMemory {
  long main = 0, web = 0, network = 0;
  int web_processes = 0;
  long total() const { return main + web + network; }
};

// The program and every process under it.
std::set<pid_t> tree_of(pid_t root) {
  const auto all = parents();
  std::set<pid_t> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto &[pid, ppid] : all)
      if (tree.contains(ppid) && tree.insert(pid).second)
        grew = true;
  }
  return tree;
}

TreeMemory memory_of_tree(pid_t root) {
  TreeMemory m;
  for (pid_t pid : tree_of(root)) {
    // The kernel keeps 15 characters of a name: "WebKitNetworkPr", "WebKitWebProces".
    const std::string name = name_of(pid);
    if (pid == root)
      m.main += anon_kib(pid);
    else if (name.starts_with("WebKitNetwork"))
      m.network += anon_kib(pid);
    else if (name.starts_with("WebKitWebProc")) {
      m.web += anon_kib(pid);
      ++m.web_processes;
    }
  }
  return m;
}

// CPU time (user and system) each of the program and its WebKit processes has used, in
// seconds, as memory_of_tree splits them.
struct TreeCpu {
  double main = 0, web = 0, network = 0;
  double total() const { return main + web + network; }
};

double cpu_seconds_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  long ticks = 0;
  // After the name: the state is field 3; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15)
      ticks += std::atol(field.c_str());
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

TreeCpu cpu_of_tree(pid_t root) {
  TreeCpu c;
  for (pid_t pid : tree_of(root)) {
    const std::string name = name_of(pid);
    if (pid == root)
      c.main += cpu_seconds_of(pid);
    else if (name.starts_with("WebKitNetwork"))
      c.network += cpu_seconds_of(pid);
    else if (name.starts_with("WebKitWebProc"))
      c.web += cpu_seconds_of(pid);
  }
  return c;
}

// The program left alone for `idle` (no window of its own open): the CPU it uses meanwhile.
void print_idle_cpu(const std::string &what, pid_t pid, std::chrono::seconds idle) {
  if (idle.count() <= 0)
    return;
  const TreeCpu before = cpu_of_tree(pid);
  pump(idle);
  const TreeCpu after = cpu_of_tree(pid);
  std::printf("%s idle_cpu_s=%.2f main_cpu_s=%.2f web_cpu_s=%.2f network_cpu_s=%.2f over %llds\n",
              what.c_str(), after.total() - before.total(), after.main - before.main,
              after.web - before.web, after.network - before.network,
              static_cast<long long>(idle.count()));
  std::fflush(stdout);
}

void print_memory(const std::string &what, double seconds, const TreeMemory &m) {
  std::printf("%s t=%.0fs anon_kib=%ld main_anon_kib=%ld web_anon_kib=%ld network_anon_kib=%ld "
              "web_processes=%d\n",
              what.c_str(), seconds, m.total(), m.main, m.web, m.network, m.web_processes);
  std::fflush(stdout);
}

int stop(pid_t pid) {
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

void chord(Display *d, KeySym modifier, KeySym sym) {
  key_event(d, modifier, true);
  key(d, sym);
  key_event(d, modifier, false);
}

// Lower-case letters and spaces, a key each, as a quick typist.
void type_text(Display *d, std::string_view text) {
  for (char c : text) {
    key(d, c == ' ' ? XK_space : static_cast<KeySym>(c));
    pump(12ms);
  }
}

// The window manager's close (WM_DELETE_WINDOW), as a click on the frame's close button.
void close_window(Display *d, const std::string &title) {
  const Window w = find_window(d, DefaultRootWindow(d), title);
  if (!w)
    return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &event);
  XFlush(d);
}

void focus(Display *d, const std::string &title) {
  if (const Window w = find_window(d, DefaultRootWindow(d), title)) {
    XRaiseWindow(d, w);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
  }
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

constexpr const char *kWords[] = {"please", "help",   "me",     "write", "a",     "short",
                                  "note",   "to",     "the",    "team",  "about", "our",
                                  "plans",  "for",    "next",   "week",  "and",   "what",
                                  "we",     "should", "finish", "first", "today"};

std::string fifty_words(int round) {
  std::string out;
  for (int i = 0; i < 50; ++i) {
    if (i)
      out += ' ';
    out += kWords[(i * 7 + round) % std::size(kWords)];
  }
  return out;
}

struct Round {
  Display *d;
  fakes::FakeAiService &service;
  const std::string &program;
  const std::string &log;
  GtkWidget *entry;
  Window notes;
  std::vector<std::string> missed; // steps whose window or answer did not come

  bool shown(const std::string &title, std::chrono::milliseconds bound = 20s) {
    return pump_until([&] { return top_box_of(d, title).viewable; }, bound);
  }
  bool hidden(const std::string &title, std::chrono::milliseconds bound = 10s) {
    return pump_until([&] { return !top_box_of(d, title).viewable; }, bound);
  }
  bool answered(std::size_t before, std::chrono::milliseconds bound = 30s) {
    return pump_until([&] { return service.request_count() > before; }, bound);
  }
  void note(bool ok, const char *step) {
    if (!ok)
      missed.emplace_back(step);
  }

  // The dashboard, by a second launch (as the desktop's launcher does).
  void open_dashboard() {
    const pid_t again = spawn({program}, log.c_str());
    if (again)
      waitpid(again, nullptr, 0);
    note(shown("Tovra"), "dashboard");
    pump(1s);
  }

  // The dashboard opened and closed again, nothing done in it.
  void dashboard_only() {
    open_dashboard();
    pump(2s);
    close_window(d, "Tovra");
    note(hidden("Tovra"), "dashboard close");
  }

  // The dashboard and one chat message through its Control+J.
  void dashboard_and_chat(int n) {
    open_dashboard();
    focus(d, "Tovra");
    pump(300ms);
    chord(d, XK_Control_L, XK_j);
    pump(800ms);
    const std::size_t before = service.request_count();
    type_text(d, "tell me one more idea for round " + std::string(1, char('a' + n % 26)));
    key(d, XK_Return);
    note(answered(before), "chat message");
    pump(2s);
    close_window(d, "Tovra");
    note(hidden("Tovra"), "dashboard close");
  }

  void quick_ask(int n) {
    chord(d, XK_Alt_L, XK_space);
    note(shown("Quick Ask"), "quick ask");
    pump(500ms);
    const std::size_t before = service.request_count();
    type_text(d, fifty_words(n));
    key(d, XK_Return);
    note(answered(before), "quick ask answer");
    pump(1500ms);
    key(d, XK_Escape);
    note(hidden("Quick Ask"), "quick ask close");
  }

  // The writing shortcut over a sentence selected in the driver's own entry.
  void writing_shortcut() {
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
    XSetInputFocus(d, notes, RevertToParent, CurrentTime);
    XSync(d, False);
    pump(300ms);
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 300, 200);
    const std::size_t before = service.request_count();
    chord(d, XK_Alt_L, XK_r);
    note(shown("Tovra Result"), "result window");
    note(answered(before), "result answer");
    pump(2500ms);
    close_window(d, "Tovra Result");
    note(hidden("Tovra Result"), "result close");
  }

  // The region overlay: a rectangle dragged and asked about ("Ask Tovra", its toolbar's
  // first button), whose answer opens in the result window.
  void region() {
    chord(d, XK_Alt_L, XK_s);
    note(shown("Tovra Selection"), "selection overlay");
    pump(1500ms);
    drag(d, 200, 150, 600, 420);
    pump(800ms);
    const std::size_t before = service.request_count();
    key(d, XK_Tab);
    pump(200ms);
    key(d, XK_Return);
    note(answered(before), "region answer");
    note(shown("Tovra Result"), "region result");
    pump(2500ms);
    close_window(d, "Tovra Result");
    note(hidden("Tovra Result"), "region result close");
  }

  // The voice window from the entry; closing it ends its listening.
  void voice() {
    XSetInputFocus(d, notes, RevertToParent, CurrentTime);
    XSync(d, False);
    pump(300ms);
    key(d, XK_F1);
    note(shown("Tovra Bilingual Voice"), "voice window");
    pump(2s);
    close_window(d, "Tovra Bilingual Voice");
    note(hidden("Tovra Bilingual Voice"), "voice close");
  }
};

// Starts the one view, waits until its page has answered (it writes `report`) and `settle`
// more, and measures its tree; stopped afterwards.
std::optional<TreeMemory> measure_one_view(const std::string &program, const std::string &report,
                                           const std::string &log, std::chrono::seconds settle) {
  std::filesystem::remove(report);
  setenv("BENCH_REPORT", report.c_str(), 1);
  const pid_t pid = spawn({program}, log.c_str());
  unsetenv("BENCH_REPORT");
  const bool answered = pump_until([&] { return std::filesystem::exists(report); }, 120s);
  pump(settle);
  const TreeMemory m = memory_of_tree(pid);
  stop(pid);
  return answered ? std::optional(m) : std::nullopt;
}

bool up(pid_t program, const std::string &report, const std::string &log) {
  return pump_until(
             [&] {
               std::error_code error;
               std::ifstream in(log);
               const std::string all((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
               return !alive(program) || (std::filesystem::file_size(report, error) > 0 &&
                                          all.find("Tovra is running") != std::string::npos);
             },
             120s) &&
         alive(program);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: memory_rounds_driver PROGRAM ONE_VIEW LOG SECONDS SETTLE_SECONDS\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  const std::string program = argv[1];
  const std::string one_view = argv[2];
  const std::string log = argv[3];
  const auto run_for = std::chrono::seconds(std::atoi(argv[4]));
  const auto settle = std::chrono::seconds(std::atoi(argv[5]));
  const char *report = std::getenv("TOVK_SMOKE_REPORT");
  if (!report) {
    std::fprintf(stderr, "TOVK_SMOKE_REPORT is not set\n");
    return 2;
  }
  const std::string steps = argc > 6 && *argv[6] ? argv[6] : "chat,quick-ask,result,region,voice";
  const auto takes = [&](std::string_view step) {
    return ("," + steps + ",").find("," + std::string(step) + ",") != std::string::npos;
  };
  std::printf("steps=%s\n", steps.c_str());

  // The yardstick first, alone on the display, measured as long after its page answered as
  // the program is below; without compositing, as the program runs its web process.
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  const auto yardstick =
      measure_one_view(one_view, log + ".one_view_ready", log + ".one_view", settle);
  unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  if (!yardstick) {
    std::printf("one_view=not_up\n");
    return 1;
  }
  print_memory("one_view", double(settle.count()), *yardstick);

  fakes::FakeAiService service;
  service.set_fallback(fakes::completion_answer(
      "Here is a short answer.\n\n- First, the main point.\n- Then, what to do next.\n\n"
      "**Tip:** keep it short."));
  service.set_stream_fallback(fakes::stream_answer(
      {fakes::stream_delta_event("Here is one more idea: "),
       fakes::stream_delta_event("write the first line, then the rest."), "data: [DONE]\n\n"},
      20ms));
  setenv("TOVK_AI_BASE_URL", service.base_url().c_str(), 1);

  const auto start = Clock::now();
  const pid_t program_pid = spawn({program}, log.c_str());
  if (!program_pid || !up(program_pid, report, log)) {
    std::printf("program=not_up\n");
    if (program_pid)
      stop(program_pid);
    return 1;
  }
  const auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  // Measured as long after its main page answered as the yardstick was.
  pump(settle);
  const TreeMemory first = memory_of_tree(program_pid);
  print_memory("start", seconds(), first);
  std::printf("start_ratio=%.2f\n", double(first.total()) / double(yardstick->total()));
  std::fflush(stdout);
  const char *idle_env = std::getenv("BENCH_IDLE_SECONDS");
  const auto idle = std::chrono::seconds(idle_env ? std::atoi(idle_env) : 0);

  Display *d = XOpenDisplay(nullptr);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Notes");
  gtk_window_set_default_size(GTK_WINDOW(window), 520, 60);
  gtk_window_move(GTK_WINDOW(window), 600, 560);
  GtkWidget *entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  gtk_widget_show_all(window);
  gtk_entry_set_text(GTK_ENTRY(entry), "teh draft sentense about the weekly plan");
  pump(500ms);
  const Window notes = GDK_WINDOW_XID(gtk_widget_get_window(window));

  // The main window comes shown at start: the first round opens it by a second launch.
  close_window(d, "Tovra");
  pump(1s);
  const auto idle_from = Clock::now();
  print_idle_cpu("start", program_pid, idle);
  // The rounds get their SECONDS whole, the idle time apart.
  const auto rounds_end = start + run_for + (Clock::now() - idle_from);
  Round round{d, service, program, log, entry, notes, {}};
  std::optional<TreeMemory> after_first;
  for (int n = 1; Clock::now() < rounds_end && alive(program_pid); ++n) {
    round.missed.clear();
    if (takes("dashboard"))
      round.dashboard_only();
    if (takes("chat"))
      round.dashboard_and_chat(n);
    if (takes("quick-ask"))
      round.quick_ask(n);
    if (takes("result"))
      round.writing_shortcut();
    if (takes("region"))
      round.region();
    if (takes("voice"))
      round.voice();
    // As a user pauses between uses: what WebKit frees on its own is freed by then.
    pump(settle);
    const TreeMemory m = memory_of_tree(program_pid);
    print_memory("round " + std::to_string(n), seconds(), m);
    if (!after_first)
      after_first = m;
    else
      std::printf("round %d: %+.1f %% since round 1\n", n,
                  100.0 * double(m.total() - after_first->total()) / double(after_first->total()));
    for (const auto &step : round.missed)
      std::printf("round %d: missed %s\n", n, step.c_str());
    std::fflush(stdout);
  }
  if (alive(program_pid))
    print_idle_cpu("after rounds", program_pid, idle);
  std::printf("program_alive=%d\n", alive(program_pid) ? 1 : 0);
  std::printf("requests=%zu\n", service.request_count());
  XCloseDisplay(d);
  std::printf("program_exit=%d\n", stop(program_pid));
  return 0;
}
