#include "host/linux/single_instance_unix.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>

#include "host/platform.h"
#include "support/log.h"

namespace tovk::host::linux_host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host";

struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd &&other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Fd &operator=(Fd &&other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~Fd() {
    if (fd >= 0)
      close(fd);
  }
};

// The first instance's answers to a launch message.
constexpr std::string_view kTaken = "ok\n";
constexpr std::string_view kClosing = "closing\n";

std::string errno_text() {
  return std::strerror(errno);
}

bool is_private_dir(const std::filesystem::path &dir) {
  struct stat st {};
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

std::expected<sockaddr_un, std::string> socket_address(const std::filesystem::path &path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path))
    return std::unexpected(fmt::format("The single-instance socket path {} is too long.", text));
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Reads one line of at most kMaxLaunchMessage bytes, waiting at most `bound` in all.
std::optional<std::string> read_line(int fd, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::string line;
  char buffer[4096];
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
      return std::nullopt;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
      return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(n));
    if (line.size() > kMaxLaunchMessage + 1)
      return std::nullopt;
  }
  return line.substr(0, line.find('\n') + 1);
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class UnixGuard final : public InstanceGuard {
public:
  UnixGuard(Fd lock, Fd listener, std::filesystem::path socket_path, SecondLaunchHandler handler)
      : lock_(std::move(lock)), listener_(std::move(listener)),
        socket_path_(std::move(socket_path)), handler_(std::move(handler)) {
    if (pipe2(wake_, O_CLOEXEC) != 0)
      wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { serve(); });
  }

  void closing() override { closing_ = true; }

  ~UnixGuard() override {
    stopping_ = true;
    if (wake_[1] >= 0)
      (void)!write(wake_[1], "x", 1);
    thread_.join();
    // The socket goes before the lock, so a successor's socket is never removed.
    ::unlink(socket_path_.c_str());
    for (int fd : wake_)
      if (fd >= 0)
        close(fd);
  }

private:
  void serve() {
    pthread_setname_np(pthread_self(), "single-instance");
    while (!stopping_) {
      pollfd fds[2] = {{listener_.fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (poll(fds, wake_[0] >= 0 ? 2 : 1, wake_[0] >= 0 ? -1 : 200) < 0 && errno != EINTR)
        return;
      if (stopping_)
        return;
      if (!(fds[0].revents & POLLIN))
        continue;
      Fd client(accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC));
      if (client.fd < 0)
        continue;
      ucred peer{};
      socklen_t size = sizeof peer;
      if (getsockopt(client.fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
          peer.uid != getuid()) {
        TOVK_LOG_WARN(kTarget, "Ignored a launch message from another user");
        continue;
      }
      auto line = read_line(client.fd, std::chrono::seconds(2));
      auto request = line ? decode_launch_request(*line)
                          : std::expected<LaunchRequest, std::string>(
                                std::unexpected(std::string("no message")));
      if (!request) {
        TOVK_LOG_WARN(kTarget, "Ignored a malformed launch message");
        continue;
      }
      if (closing_) {
        (void)write_all(client.fd, kClosing);
        continue;
      }
      (void)write_all(client.fd, kTaken);
      client = Fd();
      handler_(std::move(*request));
    }
  }

  Fd lock_;
  Fd listener_;
  std::filesystem::path socket_path_;
  SecondLaunchHandler handler_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> closing_{false};
  std::thread thread_;
};

class UnixSingleInstance final : public SingleInstance {
public:
  UnixSingleInstance(std::filesystem::path dir, std::string app_id, std::chrono::milliseconds bound,
                     std::chrono::milliseconds closing_bound)
      : dir_(std::move(dir)), app_id_(std::move(app_id)), bound_(bound),
        closing_bound_(closing_bound) {}

protected:
  // Takes the lock, or hands `self` to its holder. The holder may still be starting (it
  // locks before it listens) or be closing (it says so, then lets go of the lock).
  std::expected<std::unique_ptr<InstanceGuard>, std::string>
  do_claim(const LaunchRequest &self, SecondLaunchHandler on_second_launch) override {
    const auto lock_path = dir_ / (app_id_ + ".lock");
    const auto socket_path = dir_ / (app_id_ + ".sock");
    auto address = socket_address(socket_path);
    if (!address)
      return std::unexpected(address.error());
    Fd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.fd < 0)
      return std::unexpected(
          fmt::format("Could not open {}: {}", lock_path.string(), errno_text()));
    const std::string message = encode_launch_request(self);
    auto deadline = std::chrono::steady_clock::now() + bound_;
    bool closing = false;
    for (;;) {
      if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0)
        return listen_as_first(std::move(lock), *address, socket_path, std::move(on_second_launch));
      if (errno != EWOULDBLOCK)
        return std::unexpected(
            fmt::format("Could not lock {}: {}", lock_path.string(), errno_text()));
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      const std::optional<std::string> answer =
          tell_first(*address, message, std::max(left, std::chrono::milliseconds(200)));
      if (answer == kTaken)
        return std::unique_ptr<InstanceGuard>();
      if (answer == kClosing && !closing) {
        closing = true;
        deadline = std::chrono::steady_clock::now() + closing_bound_;
      }
      if (std::chrono::steady_clock::now() >= deadline)
        return std::unexpected(std::string(closing
                                               ? "Another Tovra is closing but did not end."
                                               : "Another Tovra is running but did not answer."));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

private:
  std::expected<std::unique_ptr<InstanceGuard>, std::string>
  listen_as_first(Fd lock, const sockaddr_un &address, const std::filesystem::path &socket_path,
                  SecondLaunchHandler on_second_launch) {
    ::unlink(socket_path.c_str()); // left by an instance that crashed
    Fd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.fd < 0 ||
        bind(listener.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener.fd, 8) != 0)
      return std::unexpected(
          fmt::format("Could not listen on {}: {}", socket_path.string(), errno_text()));
    return std::make_unique<UnixGuard>(std::move(lock), std::move(listener), socket_path,
                                       std::move(on_second_launch));
  }

  // Sends the launch message to the lock holder: its answer line, or none when nothing
  // answered within `bound`.
  static std::optional<std::string> tell_first(const sockaddr_un &address,
                                               const std::string &message,
                                               std::chrono::milliseconds bound) {
    Fd client(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (client.fd < 0 ||
        connect(client.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        !write_all(client.fd, message))
      return std::nullopt;
    return read_line(client.fd, bound);
  }

  std::filesystem::path dir_;
  std::string app_id_;
  std::chrono::milliseconds bound_;
  std::chrono::milliseconds closing_bound_;
};

// Reports the folder's error at the claim.
class UnavailableSingleInstance final : public SingleInstance {
public:
  explicit UnavailableSingleInstance(std::string error) : error_(std::move(error)) {}

protected:
  std::expected<std::unique_ptr<InstanceGuard>, std::string>
  do_claim(const LaunchRequest &, SecondLaunchHandler) override {
    return std::unexpected(error_);
  }

private:
  std::string error_;
};

} // namespace

std::expected<std::filesystem::path, std::string>
single_instance_dir(std::optional<std::string_view> runtime_dir, std::string_view app_id,
                    const std::filesystem::path &fallback_parent) {
  if (runtime_dir && std::filesystem::path(*runtime_dir).is_absolute() &&
      is_private_dir(std::filesystem::path(*runtime_dir)))
    return std::filesystem::path(*runtime_dir);
  const auto dir = fallback_parent / fmt::format("{}-{}", app_id, getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(fmt::format("Could not create {}: {}", dir.string(), errno_text()));
  if (!is_private_dir(dir))
    return std::unexpected(
        fmt::format("The folder {} for the single-instance lock is not private.", dir.string()));
  return dir;
}

std::unique_ptr<SingleInstance> make_unix_single_instance(std::filesystem::path dir,
                                                          std::string app_id,
                                                          std::chrono::milliseconds answer_bound,
                                                          std::chrono::milliseconds closing_bound) {
  return std::make_unique<UnixSingleInstance>(std::move(dir), std::move(app_id), answer_bound,
                                              closing_bound);
}

} // namespace tovk::host::linux_host

namespace tovk::host {

std::unique_ptr<SingleInstance> make_platform_single_instance(const std::string &app_id) {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  auto dir = linux_host::single_instance_dir(
      runtime ? std::optional<std::string_view>(runtime) : std::nullopt, app_id);
  if (!dir)
    return std::make_unique<linux_host::UnavailableSingleInstance>(dir.error());
  return linux_host::make_unix_single_instance(std::move(*dir), app_id);
}

} // namespace tovk::host
