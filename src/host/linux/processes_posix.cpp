// Child processes through posix_spawn: an argument vector, never a shell. Waiting with a
// bound watches a pidfd where the kernel has them and polls waitpid otherwise. A child tied
// to the program gets the kernel's parent-death signal.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "host/linux/web_process_env.h"
#include "host/platform.h"

extern char **environ;

namespace tovk::host {

namespace {

int exit_code_of(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

class PosixChild final : public ChildProcess {
public:
  explicit PosixChild(pid_t pid) : pid_(pid) {
#ifdef SYS_pidfd_open
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
  }

  ~PosixChild() override {
    if (pidfd_ >= 0)
      close(pidfd_);
    std::lock_guard lock(mutex_);
    if (!exit_code_) // reaped when it ends, so it never lingers as a zombie
      std::thread([pid = pid_] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
  }

  long pid() const override {
    return pid_;
  }

  std::expected<void, std::string> kill(bool force) override {
    std::lock_guard lock(mutex_);
    if (exit_code_)
      return {};
    if (::kill(pid_, force ? SIGKILL : SIGTERM) != 0 && errno != ESRCH)
      return std::unexpected(
          fmt::format("Could not stop process {}: {}", pid_, std::strerror(errno)));
    return {};
  }

  std::expected<std::optional<int>, std::string>
  wait_for(std::chrono::milliseconds bound) override {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (exit_code_)
          return exit_code_;
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
          exit_code_ = exit_code_of(status);
          return exit_code_;
        }
        if (done < 0 && errno != EINTR)
          return std::unexpected(
              fmt::format("Could not wait for process {}: {}", pid_, std::strerror(errno)));
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return std::optional<int>();
      if (pidfd_ >= 0) {
        pollfd fd{pidfd_, POLLIN, 0};
        (void)poll(&fd, 1, static_cast<int>(left.count()));
      } else {
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
      }
    }
  }

private:
  pid_t pid_;
  int pidfd_ = -1;
  std::mutex mutex_;
  std::optional<int> exit_code_;
};

// The kernel sends the parent-death signal when the *thread* that forked ends, not the
// process: a child forked from a pool thread that retires would be killed with it. So tied
// children are forked from this one thread, which lives as long as the process.
class TiedForker {
public:
  static TiedForker &instance() {
    // Never destroyed: its thread must outlive every other part of the program.
    static TiedForker *forker = new TiedForker;
    return *forker;
  }

  // The child's pid, or the errno of the fork or of the exec.
  std::expected<pid_t, int> spawn(const std::string &path, char *const *argv, char *const *envp) {
    std::packaged_task<std::expected<pid_t, int>()> task(
        [&] { return fork_exec(path, argv, envp); });
    auto result = task.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back([&task] { task(); });
    }
    wake_.notify_one();
    return result.get();
  }

private:
  TiedForker() {
    std::thread([this] {
      pthread_setname_np(pthread_self(), "tovk-forker");
      while (true) {
        std::function<void()> job;
        {
          std::unique_lock lock(mutex_);
          wake_.wait(lock, [this] { return !jobs_.empty(); });
          job = std::move(jobs_.front());
          jobs_.pop_front();
        }
        job();
      }
    }).detach();
  }

  static std::expected<pid_t, int> fork_exec(const std::string &path, char *const *argv,
                                             char *const *envp) {
    // The exec's failure comes back through a pipe that a successful exec closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
      return std::unexpected(errno);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
      const int error = errno;
      close(report[0]);
      close(report[1]);
      return std::unexpected(error);
    }
    if (pid == 0) {
      // Only async-signal-safe calls from here on.
      close(report[0]);
      int error = 0;
      if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        error = errno;
      else if (getppid() != parent) // the program died before the signal was armed
        _exit(127);
      else
        execve(path.c_str(), argv, envp);
      if (error == 0)
        error = errno;
      ssize_t written;
      do
        written = write(report[1], &error, sizeof error);
      while (written < 0 && errno == EINTR);
      _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t got;
    do
      got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == sizeof error) {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::unexpected(error);
    }
    return pid;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
};

// A bare name's file in PATH, as posix_spawnp finds it: the first executable regular file.
std::optional<std::string> search_path(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos)
      return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

// This program's environment less what it set for its own web processes (a malloc
// threshold, no compositing): the speech browser and other children are not our pages.
std::vector<char *> child_environment() {
  const std::vector<std::string> ours = linux_host::web_process_env_names();
  std::vector<char *> env;
  for (char **entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::ranges::find(ours, name) == ours.end())
      env.push_back(*entry);
  }
  env.push_back(nullptr);
  return env;
}

class PosixLauncher final : public ProcessLauncher {
protected:
  std::expected<std::unique_ptr<ChildProcess>, std::string>
  do_spawn(const SpawnRequest &request) override {
    const std::string program = request.program.string();
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &arg : request.args)
      argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> env = child_environment();
    pid_t pid = 0;
    // A bare name is looked up in PATH; a path is used as it is.
    const bool search = program.find('/') == std::string::npos;
    if (request.end_with_program) {
      const std::optional<std::string> path = search ? search_path(program) : program;
      if (!path)
        return std::unexpected(
            fmt::format("Could not start {}: {}", program, std::strerror(ENOENT)));
      auto forked = TiedForker::instance().spawn(*path, argv.data(), env.data());
      if (!forked)
        return std::unexpected(
            fmt::format("Could not start {}: {}", program, std::strerror(forked.error())));
      return std::make_unique<PosixChild>(*forked);
    }
    const int rc =
        search ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data())
               : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data());
    if (rc != 0)
      return std::unexpected(fmt::format("Could not start {}: {}", program, std::strerror(rc)));
    return std::make_unique<PosixChild>(pid);
  }
};

} // namespace

std::unique_ptr<ProcessLauncher> make_platform_process_launcher() {
  return std::make_unique<PosixLauncher>();
}

} // namespace tovk::host
