// Starts one program and measures, from the exec: when its window titled TITLE is mapped,
// when REPORT (a file the program writes once its page answers) appears, and the summed
// proportional set size, the private memory and the anonymous memory of the program and all
// its descendants WAIT seconds after the start. Prints one line: "mapped_ms=... answered_ms=...
// pss_kib=... uss_kib=... anon_kib=... processes=... main_anon_kib=... network_anon_kib=...
// web_anon_kib=...": the last three split the anonymous memory between the program itself,
// WebKit's network process and its web processes.
// Usage: tovk_startup_probe TITLE REPORT WAIT_SECONDS PROGRAM [ARGS...]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
    if (close == std::string::npos)
      continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2)
      out[std::stoi(name)] = ppid;
  }
  return out;
}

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

struct Memory {
  long pss_kib = 0;
  long uss_kib = 0;  // private pages alone: unlike PSS, the same whatever else maps the libraries
  long anon_kib = 0; // anonymous pages (heaps, script engine, page state), shared ones split:
                     // unlike the others, the same whatever other programs run beside
};

Memory memory_of(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  Memory m;
  while (rollup >> key) {
    long value = 0;
    if (key == "Pss:" && rollup >> value)
      m.pss_kib = value;
    else if (key == "Pss_Anon:" && rollup >> value)
      m.anon_kib = value;
    else if ((key == "Private_Clean:" || key == "Private_Dirty:") && rollup >> value)
      m.uss_kib += value;
    rollup.ignore(4096, '\n');
  }
  return m;
}

std::string name_of(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

bool titled(Display *d, Window w, const char *title) {
  char *name = nullptr;
  if (!XFetchName(d, w, &name) || !name)
    return false;
  const bool same = std::strcmp(name, title) == 0;
  XFree(name);
  return same;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s TITLE REPORT WAIT_SECONDS PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const char *title = argv[1];
  const std::string report = argv[2];
  const int wait_s = std::atoi(argv[3]);
  std::filesystem::remove(report);

  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[4], argv + 4);
    _exit(127);
  }
  std::optional<double> mapped, answered;
  const auto deadline = start + std::chrono::seconds(wait_s);
  while (Clock::now() < deadline) {
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == MapNotify && !mapped && titled(d, event.xmap.window, title))
        mapped = ms_since(start);
    }
    if (!answered && std::filesystem::exists(report))
      answered = ms_since(start);
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 2);
  }
  long pss = 0;
  long uss = 0;
  long anon = 0;
  long main_anon = 0;
  long network_anon = 0;
  long web_anon = 0;
  const auto tree = tree_of(child);
  for (pid_t pid : tree) {
    const Memory m = memory_of(pid);
    pss += m.pss_kib;
    uss += m.uss_kib;
    anon += m.anon_kib;
    // The kernel keeps 15 characters of a name: "WebKitNetworkPr", "WebKitWebProces".
    const std::string name = name_of(pid);
    if (pid == child)
      main_anon += m.anon_kib;
    else if (name.starts_with("WebKitNetwork"))
      network_anon += m.anon_kib;
    else if (name.starts_with("WebKitWebProc"))
      web_anon += m.anon_kib;
  }
  for (pid_t pid : tree)
    kill(pid, SIGKILL);
  waitpid(child, nullptr, 0);
  std::printf("mapped_ms=%.0f answered_ms=%.0f pss_kib=%ld uss_kib=%ld anon_kib=%ld processes=%zu "
              "main_anon_kib=%ld network_anon_kib=%ld web_anon_kib=%ld\n",
              mapped.value_or(-1), answered.value_or(-1), pss, uss, anon, tree.size(), main_anon,
              network_anon, web_anon);
  XCloseDisplay(d);
  return mapped && answered ? 0 : 1;
}
