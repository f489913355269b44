#include "base/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "base/os.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tovk::files {

namespace fs = std::filesystem;

namespace {

// The few file calls that differ by platform. Errors are the system's own codes.
#ifdef _WIN32

struct File {
  HANDLE h = INVALID_HANDLE_VALUE;
  File() = default;
  explicit File(HANDLE handle) : h(handle) {}
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  ~File() { close(); }
  bool is_open() const { return h != INVALID_HANDLE_VALUE; }
  std::error_code close() {
    if (h == INVALID_HANDLE_VALUE)
      return {};
    const bool ok = ::CloseHandle(h) != 0;
    h = INVALID_HANDLE_VALUE;
    return ok ? std::error_code{} : os::last_error();
  }
};

std::error_code open_new(File &f, const fs::path &path, FileMode) {
  // The user's profile folders already keep files to their owner: no mode to set.
  f.h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
  return f.is_open() ? std::error_code{} : os::last_error();
}

std::error_code open_existing(File &f, const fs::path &path) {
  // Shared for delete, so that a reader never stops a writer's replace (where the replace
  // has POSIX semantics; elsewhere move_replacing waits for the reader).
  f.h = ::CreateFileW(path.c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return f.is_open() ? std::error_code{} : os::last_error();
}

std::error_code write_all(File &f, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::WriteFile(f.h, bytes.data() + done, want, &n, nullptr))
      return os::last_error();
    done += n;
  }
  return {};
}

std::error_code read_all(File &f, std::string &out) {
  char buf[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(f.h, buf, sizeof buf, &n, nullptr))
      return os::last_error();
    if (n == 0)
      return {};
    out.append(buf, n);
  }
}

std::error_code sync(File &f) {
  return ::FlushFileBuffers(f.h) ? std::error_code{} : os::last_error();
}

// FileRenameInfoEx, which MinGW's header hides behind a version test no _WIN32_WINNT passes.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The replace with POSIX semantics (Windows 10 1709 and later, NTFS): a file that others
// hold open with FILE_SHARE_DELETE is replaced under them, as on Linux. False where the
// system or the file system does not have it.
bool rename_posix(const fs::path &from, const fs::path &to, std::error_code &ec) {
  File f(::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.is_open()) {
    ec = os::last_error();
    return true;
  }
  std::error_code absolute_ec;
  const std::wstring target = fs::absolute(to, absolute_ec).native();
  if (absolute_ec)
    return false;
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::copy(target.begin(), target.end(), info->FileName);
  info->FileName[target.size()] = L'\0';
  if (::SetFileInformationByHandle(f.h, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size())))
    return true;
  const DWORD err = ::GetLastError();
  if (err == ERROR_INVALID_PARAMETER || err == ERROR_NOT_SUPPORTED ||
      err == ERROR_INVALID_FUNCTION || err == ERROR_CALL_NOT_IMPLEMENTED)
    return false;
  ec = std::error_code(static_cast<int>(err), std::system_category());
  return true;
}

std::error_code move_replacing_once(const fs::path &from, const fs::path &to) {
  std::error_code ec;
  if (rename_posix(from, to, ec))
    return ec;
  return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? std::error_code{}
             : os::last_error();
}

// Another program may hold the file open without sharing it for delete for a moment (a
// virus scanner, a backup or search indexer, an editor reading it): the replace is tried
// again for about a second before that program's hold is the answer.
std::error_code move_replacing(const fs::path &from, const fs::path &to) {
  auto delay = std::chrono::milliseconds(5);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    const std::error_code ec = move_replacing_once(from, to);
    const bool held = ec.category() == std::system_category() &&
                      (ec.value() == ERROR_SHARING_VIOLATION || ec.value() == ERROR_ACCESS_DENIED ||
                       ec.value() == ERROR_LOCK_VIOLATION);
    if (!held || std::chrono::steady_clock::now() + delay > deadline)
      return ec;
    std::this_thread::sleep_for(delay);
    delay = std::min(delay * 2, std::chrono::milliseconds(100));
  }
}

// errc::file_exists when `to` is taken.
std::error_code move_no_replace(const fs::path &from, const fs::path &to) {
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
    return {};
  const DWORD err = ::GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
    return std::make_error_code(std::errc::file_exists);
  return std::error_code(static_cast<int>(err), std::system_category());
}

void sync_folder(const fs::path &) {
  // MOVEFILE_WRITE_THROUGH already waited for the move to reach the disk.
}

#else

struct File {
  int fd = -1;
  File() = default;
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  ~File() { close(); }
  bool is_open() const { return fd >= 0; }
  std::error_code close() {
    if (fd < 0)
      return {};
    const int r = ::close(fd);
    fd = -1;
    return r == 0 ? std::error_code{} : os::last_error();
  }
};

std::error_code open_new(File &f, const fs::path &path, FileMode mode) {
  const mode_t perms = mode == FileMode::owner_only ? 0600 : 0644;
  f.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms);
  if (f.fd < 0)
    return os::last_error();
  // The umask may have left the mode wider or narrower than asked for a secret file.
  if (mode == FileMode::owner_only && ::fchmod(f.fd, 0600) != 0)
    return os::last_error();
  return {};
}

std::error_code open_existing(File &f, const fs::path &path) {
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return f.fd >= 0 ? std::error_code{} : os::last_error();
}

std::error_code write_all(File &f, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return os::last_error();
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code read_all(File &f, std::string &out) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return os::last_error();
    }
    if (n == 0)
      return {};
    out.append(buf, static_cast<std::size_t>(n));
  }
}

std::error_code sync(File &f) {
  return ::fsync(f.fd) == 0 ? std::error_code{} : os::last_error();
}

std::error_code move_replacing(const fs::path &from, const fs::path &to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code{} : os::last_error();
}

std::error_code move_no_replace(const fs::path &from, const fs::path &to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return {};
  const int err = errno;
  if (err != EINVAL && err != ENOSYS)
    return os::errno_error(err);
  // A file system without the no-replace rename: look first.
  std::error_code ec;
  if (fs::exists(to, ec))
    return std::make_error_code(std::errc::file_exists);
  return move_replacing(from, to);
}

// Makes a rename durable; a failure here leaves a complete file either way.
void sync_folder(const fs::path &dir) {
  File d;
  d.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d.is_open())
    ::fsync(d.fd);
}

#endif

// Unique among this process's writes; the exclusive create settles any clash with another
// process.
fs::path temporary_beside(const fs::path &dir, const fs::path &path) {
  static std::atomic<unsigned long> counter{0};
  fs::path name(".");
  name += path.filename();
  name +=
      "." + std::to_string(os::process_id()) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";
  return dir / name;
}

} // namespace

std::expected<void, std::error_code> replace_file(const fs::path &from, const fs::path &to) {
  if (auto ec = move_replacing(from, to))
    return std::unexpected(ec);
  sync_folder(to.has_parent_path() ? to.parent_path() : fs::path("."));
  return {};
}

std::expected<void, std::string> write_file_atomically(const fs::path &path, std::string_view bytes,
                                                       FileMode mode, Folders folders) {
  auto fail = [&](const std::string &reason) {
    return std::unexpected("Could not write " + os::path_to_utf8(path) + ": " + reason);
  };
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  if (folders == Folders::create) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
      return fail(os::error_text(ec));
  }

  const fs::path tmp = temporary_beside(dir, path);
  File out;
  if (auto ec = open_new(out, tmp, mode)) {
    if (out.is_open()) {
      out.close();
      std::error_code ignored;
      fs::remove(tmp, ignored);
    }
    return fail(os::error_text(ec));
  }
  std::error_code ec = write_all(out, bytes);
  if (!ec)
    ec = sync(out);
  if (const auto closed = out.close(); !ec)
    ec = closed;
  if (!ec)
    ec = move_replacing(tmp, path);
  if (ec) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return fail(os::error_text(ec));
  }
  sync_folder(dir);
  return {};
}

std::expected<std::optional<std::string>, std::error_code> read_file_bytes(const fs::path &path) {
  File in;
  if (auto ec = open_existing(in, path)) {
    if (os::is_not_found(ec))
      return std::optional<std::string>{};
    return std::unexpected(ec);
  }
  std::string data;
  if (auto ec = read_all(in, data))
    return std::unexpected(ec);
  return std::optional<std::string>{std::move(data)};
}

std::expected<std::optional<std::string>, std::string> read_file_if_exists(const fs::path &path) {
  auto read = read_file_bytes(path);
  if (!read)
    return std::unexpected("Could not read " + os::path_to_utf8(path) + ": " +
                           os::error_text(read.error()));
  return std::move(*read);
}

namespace {

std::string utc_stamp() {
  const std::tm parts = os::utc_time(std::time(nullptr));
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &parts);
  return std::string(buf, n);
}

fs::path aside_candidate(const fs::path &path, std::string_view infix, const std::string &stamp,
                         int n) {
  fs::path out = path;
  out += os::path_from_utf8(infix);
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
  if (mode == FileMode::owner_only) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
    if (ec)
      return std::unexpected("Could not move " + os::path_to_utf8(path) +
                             " aside: " + os::error_text(ec));
  }
  const std::string stamp = utc_stamp();
  for (int n = 1;; ++n) {
    const fs::path bak = aside_candidate(path, "", stamp, n);
    // Never over an earlier copy: it may hold what the user wants back.
    const std::error_code ec = move_no_replace(path, bak);
    if (!ec)
      return bak;
    if (ec == std::errc::file_exists)
      continue;
    return std::unexpected("Could not move " + os::path_to_utf8(path) +
                           " aside: " + os::error_text(ec));
  }
}

namespace {

// "{id}.{n}" as temporary_beside writes it: two runs of digits.
bool is_temporary_id(std::string_view id) {
  const std::size_t dot = id.find('.');
  auto digits = [](std::string_view part) {
    return !part.empty() && std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
  };
  return dot != std::string_view::npos && digits(id.substr(0, dot)) && digits(id.substr(dot + 1));
}

} // namespace

std::size_t remove_stale_temporaries(const fs::path &path) {
  fs::path prefix_path(".");
  prefix_path += path.filename();
  prefix_path += ".";
  const std::string prefix = os::path_to_utf8(prefix_path);
  constexpr std::string_view suffix = ".tmp";
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = os::path_to_utf8(it->path().filename());
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
      continue;
    // Only the names this file's writes use: another program's file that merely starts alike
    // stays.
    const std::string_view id =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    std::error_code gone;
    if (is_temporary_id(id) && it->is_regular_file(gone) && fs::remove(it->path(), gone))
      ++removed;
  }
  return removed;
}

} // namespace tovk::files
