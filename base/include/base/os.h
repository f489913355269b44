#pragma once
// The few system calls that differ between POSIX and Windows, each behind one portable
// function: UTF-8 text as paths and back, environment values, error texts, UTC time,
// random bytes, the process id. Everything else in the libraries stays portable C++.
// Any thread.
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tovk::os {

// A path from UTF-8 text and back. The narrow path constructor and path::string() use the
// system's code page on Windows, which garbles or refuses anything outside it.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path &path);

// UTF-16 text (Windows' wide strings) as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::u16string_view text);

// The program's arguments as UTF-8 in argv form (null-terminated), made from the UTF-16
// ones Windows hands to wmain. Lives as long as the program uses argv.
class Utf8Arguments {
public:
  Utf8Arguments(int argc, const char16_t *const *argv);
  Utf8Arguments(const Utf8Arguments &) = delete;
  Utf8Arguments &operator=(const Utf8Arguments &) = delete;
  int &argc() { return argc_; }
  char **&argv() { return argv_; }

private:
  std::vector<std::string> text_;
  std::vector<char *> pointers_;
  int argc_ = 0;
  char **argv_ = nullptr;
};

// An errno value (from the C library, on every platform) as an error code of the generic
// category: its text is the C library's ("File exists").
std::error_code errno_error(int err) noexcept;
// The error the last failed system call left: errno on POSIX, GetLastError() (system
// category) on Windows.
std::error_code last_error() noexcept;

// The text of `ec` in UTF-8. On Windows a system error's text comes from FormatMessageW in
// the user's language (the standard library's message() gives it in the ANSI code page);
// "Unknown error N" when the system has none.
std::string error_text(const std::error_code &ec);

// Whether `ec` says that a file or one of its folders does not exist, on every platform.
bool is_not_found(const std::error_code &ec) noexcept;

// An environment variable as UTF-8; none when unset, empty or not valid UTF-8.
std::optional<std::string> get_env(std::string_view name);
// Sets (`value` given) or removes a variable of this process; false on failure.
bool set_env(std::string_view name, std::optional<std::string_view> value);

// The calendar fields of `t` in UTC.
std::tm utc_time(std::time_t t) noexcept;

// Fills `out` from the system's secure random source; false when it fails.
bool random_bytes(std::span<std::byte> out) noexcept;

unsigned long process_id() noexcept;

// Maps every page of `bytes` (read-only data of the program, such as compiled-in tables) into
// the process now, so that reading them later takes no page fault.
void map_pages(std::string_view bytes) noexcept;
// Backs every page of writable memory the process owns (`bytes`, such as a heap block) with
// memory now, as a write would, so that writing them later takes no page fault. The contents
// stay as they are.
void back_pages(std::span<std::byte> bytes) noexcept;

// How many CPUs this process may run on (its affinity; all of them when that is unknown),
// at least 1.
unsigned usable_cpu_count() noexcept;

} // namespace tovk::os
