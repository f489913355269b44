#include "base/os.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "base/utf8.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>
#else
#include <sched.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>
#endif

namespace tovk::os {

namespace {

// One read a page: each fault maps the page, and the system maps its neighbours with it.
void touch_pages(std::string_view bytes, std::size_t page) noexcept {
  const volatile char *p = bytes.data();
  for (std::size_t at = 0; at < bytes.size(); at += page)
    (void)p[at];
  if (!bytes.empty())
    (void)p[bytes.size() - 1];
}

} // namespace

namespace fs = std::filesystem;

fs::path path_from_utf8(std::string_view utf8) {
  return fs::path(std::u8string_view(reinterpret_cast<const char8_t *>(utf8.data()), utf8.size()));
}

std::string path_to_utf8(const fs::path &path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char *>(text.data()), text.size());
}

std::string utf8_from_utf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = utf8::REPLACEMENT;
    }
    utf8::append(out, c);
  }
  return out;
}

Utf8Arguments::Utf8Arguments(int argc, const char16_t *const *argv) {
  for (int i = 0; i < argc && argv[i]; ++i)
    text_.push_back(utf8_from_utf16(argv[i]));
  for (auto &t : text_)
    pointers_.push_back(t.data());
  pointers_.push_back(nullptr);
  argc_ = static_cast<int>(text_.size());
  argv_ = pointers_.data();
}

std::error_code errno_error(int err) noexcept {
  return std::error_code(err, std::generic_category());
}

#ifdef _WIN32

namespace {

std::wstring wide(std::string_view utf8) {
  if (utf8.empty())
    return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::optional<std::string> narrow(std::wstring_view w) {
  if (w.empty())
    return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(),
                                      static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0)
    return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w.data(), static_cast<int>(w.size()),
                        out.data(), n, nullptr, nullptr);
  return out;
}

} // namespace

std::error_code last_error() noexcept {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

std::string error_text(const std::error_code &ec) {
  if (ec.category() != std::system_category())
    return ec.message();
  wchar_t *buffer = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(ec.value()), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
  if (n == 0 || !buffer)
    return "Unknown error " + std::to_string(ec.value());
  std::u16string_view text(reinterpret_cast<const char16_t *>(buffer), n);
  // The texts end in ".\r\n", a sentence break that does not fit inside ours.
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
    text.remove_suffix(1);
  if (text.ends_with(u'.'))
    text.remove_suffix(1);
  std::string out = utf8_from_utf16(text);
  ::LocalFree(buffer);
  return out;
}

bool is_not_found(const std::error_code &ec) noexcept {
  if (ec == std::errc::no_such_file_or_directory)
    return true;
  return ec.category() == std::system_category() &&
         (ec.value() == ERROR_FILE_NOT_FOUND || ec.value() == ERROR_PATH_NOT_FOUND);
}

std::optional<std::string> get_env(std::string_view name) {
  const std::wstring key = wide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n =
        ::GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0)
      return std::nullopt; // unset, or set to nothing
    if (n < value.size()) {
      value.resize(n);
      break;
    }
    value.resize(n);
  }
  auto out = narrow(value);
  if (!out || out->empty())
    return std::nullopt;
  return out;
}

bool set_env(std::string_view name, std::optional<std::string_view> value) {
  const std::wstring key = wide(name);
  // The C library keeps its own copy of the environment for getenv: set both.
  const std::wstring v = value ? wide(*value) : std::wstring();
  if (::_wputenv_s(key.c_str(), v.c_str()) != 0)
    return false;
  return ::SetEnvironmentVariableW(key.c_str(), value ? v.c_str() : nullptr) != 0;
}

std::tm utc_time(std::time_t t) noexcept {
  std::tm parts{};
  ::gmtime_s(&parts, &t);
  return parts;
}

bool random_bytes(std::span<std::byte> out) noexcept {
  return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data()),
                                          static_cast<ULONG>(out.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

unsigned long process_id() noexcept {
  return ::GetCurrentProcessId();
}

unsigned usable_cpu_count() noexcept {
  DWORD_PTR process = 0, system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0)
    return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(__builtin_popcountll(process));
}

#else

std::error_code last_error() noexcept {
  return errno_error(errno);
}

std::string error_text(const std::error_code &ec) {
  return ec.message();
}

bool is_not_found(const std::error_code &ec) noexcept {
  return ec == std::errc::no_such_file_or_directory;
}

std::optional<std::string> get_env(std::string_view name) {
  const char *v = std::getenv(std::string(name).c_str());
  if (!v || !*v || !utf8::is_valid(v))
    return std::nullopt;
  return std::string(v);
}

bool set_env(std::string_view name, std::optional<std::string_view> value) {
  const std::string key(name);
  if (value)
    return ::setenv(key.c_str(), std::string(*value).c_str(), 1) == 0;
  return ::unsetenv(key.c_str()) == 0;
}

std::tm utc_time(std::time_t t) noexcept {
  std::tm parts{};
  ::gmtime_r(&t, &parts);
  return parts;
}

bool random_bytes(std::span<std::byte> out) noexcept {
  for (std::size_t got = 0; got < out.size();) {
    const ssize_t n = ::getrandom(out.data() + got, out.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

unsigned long process_id() noexcept {
  return static_cast<unsigned long>(::getpid());
}

unsigned usable_cpu_count() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0)
    return std::max(1u, std::thread::hardware_concurrency());
  return std::max(1, CPU_COUNT(&set));
}

#endif

void map_pages(std::string_view bytes) noexcept {
#if defined(MADV_POPULATE_READ)
  // One call maps them all, without a fault a page.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(bytes.data()) & ~(page - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size();
  if (!bytes.empty() &&
      ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_READ) == 0)
    return;
  touch_pages(bytes, page);
#else
  touch_pages(bytes, 4096);
#endif
}

void back_pages(std::span<std::byte> bytes) noexcept {
  const std::size_t page = 4096; // the smallest page: a larger one is only touched more often
#if defined(MADV_POPULATE_WRITE)
  // One call backs the whole pages inside without a fault a page, which costs tens of
  // microseconds on a virtual machine; the pages at either end are touched.
  const auto from = (reinterpret_cast<std::uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.size()) & ~(page - 1);
  if (from < to && ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE) == 0) {
    if (!bytes.empty()) {
      volatile std::byte *p = bytes.data();
      p[0] = p[0];
      p[bytes.size() - 1] = p[bytes.size() - 1];
    }
    return;
  }
#endif
  volatile std::byte *p = bytes.data();
  for (std::size_t at = 0; at < bytes.size(); at += page)
    p[at] = p[at];
  if (!bytes.empty())
    p[bytes.size() - 1] = p[bytes.size() - 1];
}

} // namespace tovk::os
