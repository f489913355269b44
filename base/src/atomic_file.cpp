#include "base/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovk::files {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) {
  return std::system_category().message(err);
}

// Closes the descriptor on every path out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0)
      ::close(fd);
  }
};

// Unique among this process's writes; O_EXCL settles any clash with another process.
fs::path temporary_beside(const fs::path &dir, const fs::path &path) {
  static std::atomic<unsigned long> counter{0};
  return dir / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                std::to_string(counter.fetch_add(1)) + ".tmp");
}

} // namespace

std::expected<void, std::string> write_file_atomically(const fs::path &path, std::string_view bytes,
                                                       FileMode mode, Folders folders) {
  auto fail = [&](const std::string &reason) {
    return std::unexpected("Could not write " + path.string() + ": " + reason);
  };
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (folders == Folders::create) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
      return fail(ec.message());
  }

  const fs::path tmp = temporary_beside(dir, path);
  const mode_t perms = mode == FileMode::owner_only ? 0600 : 0644;
  Fd out{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms)};
  if (out.fd < 0)
    return fail(errno_text(errno));
  auto fail_and_remove = [&](int err) {
    if (out.fd >= 0)
      ::close(out.fd);
    out.fd = -1;
    ::unlink(tmp.c_str());
    return fail(errno_text(err));
  };
  // The umask may have left the mode wider or narrower than asked for a secret file.
  if (mode == FileMode::owner_only && ::fchmod(out.fd, 0600) != 0)
    return fail_and_remove(errno);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail_and_remove(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(out.fd) != 0)
    return fail_and_remove(errno);
  const int closed = ::close(out.fd);
  out.fd = -1;
  if (closed != 0)
    return fail_and_remove(errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0)
    return fail_and_remove(errno);
  // Make the rename itself durable; a failure here leaves a complete file either way.
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0)
    ::fsync(d.fd);
  return {};
}

std::expected<std::optional<std::string>, std::string> read_file_if_exists(const fs::path &path) {
  auto fail = [&](int err) {
    return std::unexpected("Could not read " + path.string() + ": " + errno_text(err));
  };
  Fd in{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    if (errno == ENOENT)
      return std::optional<std::string>{};
    return fail(errno);
  }
  std::string data;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail(errno);
    }
    if (n == 0)
      break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  return std::optional<std::string>{std::move(data)};
}

std::expected<fs::path, std::string> move_aside_to_bak(const fs::path &path) {
  fs::path bak = path;
  bak += ".bak";
  if (::rename(path.c_str(), bak.c_str()) != 0)
    return std::unexpected("Could not move " + path.string() + " aside: " + errno_text(errno));
  return bak;
}

} // namespace tovk::files
