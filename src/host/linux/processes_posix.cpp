// Child processes through posix_spawn: an argument vector, never a shell. Waiting with a
// bound watches a pidfd where the kernel has them and polls waitpid otherwise.
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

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
    pid_t pid = 0;
    // A bare name is looked up in PATH; a path is used as it is.
    const bool search = program.find('/') == std::string::npos;
    const int rc = search
                       ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                       : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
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
