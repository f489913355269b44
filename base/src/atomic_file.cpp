#include "base/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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

namespace {

std::string utc_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &parts);
  return std::string(buf, n);
}

fs::path aside_candidate(const fs::path &path, std::string_view infix, const std::string &stamp,
                         int n) {
  fs::path out = path;
  out += std::string(infix);
  out += "." + stamp;
  if (n > 1)
    out += "-" + std::to_string(n);
  out += ".bak";
  return out;
}

} // namespace

fs::path fresh_aside_path(const fs::path &path, std::string_view infix) {
  const std::string stamp = utc_stamp();
  std::error_code ec;
  for (int n = 1;; ++n) {
    fs::path candidate = aside_candidate(path, infix, stamp, n);
    if (!fs::exists(candidate, ec))
      return candidate;
  }
}

std::expected<fs::path, std::string> move_aside_to_bak(const fs::path &path, FileMode mode) {
  // The mode goes with the file, so it changes before the copy exists under any .bak name.
  if (mode == FileMode::owner_only && ::chmod(path.c_str(), 0600) != 0)
    return std::unexpected("Could not move " + path.string() + " aside: " + errno_text(errno));
  const std::string stamp = utc_stamp();
  for (int n = 1;; ++n) {
    const fs::path bak = aside_candidate(path, "", stamp, n);
    // Never over an earlier copy: it may hold what the user wants back.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, bak.c_str(), RENAME_NOREPLACE) == 0)
      return bak;
    int err = errno;
    if (err == EEXIST)
      continue;
    if (err == EINVAL || err == ENOSYS) {
      // A file system without the no-replace rename: look first.
      std::error_code ec;
      if (fs::exists(bak, ec))
        continue;
      if (::rename(path.c_str(), bak.c_str()) == 0)
        return bak;
      err = errno;
    }
    return std::unexpected("Could not move " + path.string() + " aside: " + errno_text(err));
  }
}

std::size_t remove_stale_temporaries(const fs::path &path) {
  const std::string prefix = "." + path.filename().string() + ".";
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp") &&
        it->is_regular_file(ec) && ::unlink(it->path().c_str()) == 0)
      ++removed;
  }
  return removed;
}

} // namespace tovk::files
