// What only Windows does: its error texts, and other programs holding a file open. Run
// under Wine by scripts/windows-test, once more in a Russian locale (ANSI code page 1251).
#ifdef _WIN32

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <windows.h>

#include "base/atomic_file.h"
#include "base/os.h"
#include "base/utf8.h"

namespace tovk {
namespace {

namespace fs = std::filesystem;

TEST(Win32, ErrorTextsAreUtf8InTheUsersLanguage) {
  for (DWORD code : {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND, ERROR_SHARING_VIOLATION}) {
    const std::error_code ec(static_cast<int>(code), std::system_category());
    const std::string text = os::error_text(ec);
    EXPECT_TRUE(utf8::is_valid(text)) << code;
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_FALSE(text.ends_with(".") || text.ends_with("\n")) << text;
    // Where the code page is not UTF-8, the standard library's text is in it.
    if (::GetACP() != CP_UTF8 && !utf8::is_valid(ec.message())) {
      EXPECT_NE(text, ec.message());
    }
  }
  EXPECT_EQ(os::error_text(std::error_code(0x3fffffff, std::system_category())),
            "Unknown error 1073741823");
  EXPECT_EQ(os::error_text(std::make_error_code(std::errc::file_exists)),
            std::generic_category().message(EEXIST));
}

// scripts/windows-test runs the case above in a Russian locale too, so that its texts are
// not ASCII and the ANSI code page is not UTF-8.
TEST(Win32, RussianLocaleGivesRussianTexts) {
  if (::GetACP() != 1251)
    GTEST_SKIP() << "code page " << ::GetACP();
  const std::error_code denied(ERROR_ACCESS_DENIED, std::system_category());
  EXPECT_FALSE(utf8::is_valid(denied.message())) << "the fault this guards against";
  const std::string text = os::error_text(denied);
  EXPECT_TRUE(utf8::is_valid(text));
  EXPECT_NE(text.find("\xD0"), std::string::npos) << text; // Cyrillic in UTF-8
}

// A handle another program holds on the file, shared for reading and writing only, as
// editors, backup tools and scanners open files.
HANDLE hold_open(const fs::path &path) {
  return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(Win32, SaveWaitsForABriefHoldAndGivesUpOnALongOne) {
  // Its own folder: the Russian-locale run goes at the same time as the main one.
  const auto dir = fs::temp_directory_path() / ("tovk-held-" + std::to_string(os::process_id()));
  fs::remove_all(dir);
  const auto path = dir / "settings.json";
  ASSERT_TRUE(files::write_file_atomically(path, "first"));

  // A scanner that looks at the file for a moment.
  HANDLE brief = hold_open(path);
  ASSERT_NE(brief, INVALID_HANDLE_VALUE);
  std::thread scanner([brief] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::CloseHandle(brief);
  });
  const auto saved = files::write_file_atomically(path, "second");
  scanner.join();
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(files::read_file_if_exists(path).value(), std::optional<std::string>("second"));

  // A program that keeps it open: a clear error, the file as it was, no temporary left.
  HANDLE kept = hold_open(path);
  ASSERT_NE(kept, INVALID_HANDLE_VALUE);
  const auto refused = files::write_file_atomically(path, "third");
  ::CloseHandle(kept);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("Could not write ")) << refused.error();
  EXPECT_TRUE(utf8::is_valid(refused.error()));
  EXPECT_EQ(files::read_file_if_exists(path).value(), std::optional<std::string>("second"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

  fs::remove_all(dir);
}

} // namespace
} // namespace tovk

#endif
