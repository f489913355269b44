#include "base/atomic_file.h"

#include <array>
#include <cerrno>
#include <set>

#include <gtest/gtest.h>

#include "base/os.h"

namespace tovk::files {
namespace {

using os::Utf8Arguments;

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTemporaries) {
  const auto dir = fs::temp_directory_path() / "tovk-atomic";
  fs::remove_all(dir);
  const auto path = dir / "nested" / "user.json";
  ASSERT_TRUE(write_file_atomically(path, "first"));
  ASSERT_TRUE(write_file_atomically(path, "second, longer"));
  EXPECT_EQ(read_file_if_exists(path).value(), std::optional<std::string>("second, longer"));
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator{}), 1);
  EXPECT_EQ(read_file_if_exists(dir / "absent").value(), std::optional<std::string>());

  auto bak = move_aside_to_bak(path);
  ASSERT_TRUE(bak);
  // "user.json.{UTC time}.bak": an earlier copy is never replaced.
  EXPECT_TRUE(bak->filename().string().starts_with("user.json.2")) << *bak;
  EXPECT_TRUE(bak->filename().string().ends_with(".bak")) << *bak;
  EXPECT_FALSE(fs::exists(path));
  auto gone = move_aside_to_bak(path);
  ASSERT_FALSE(gone);
  EXPECT_TRUE(gone.error().starts_with("Could not move ")) << gone.error();

  // A folder in the file's place: the write fails and nothing is left behind.
  fs::create_directories(dir / "taken");
  auto r = write_file_atomically(dir / "taken", "x");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Could not write ")) << r.error();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);

  // Where the caller's folder must already exist, a missing one is an error.
  auto missing =
      write_file_atomically(dir / "absent" / "f", "x", FileMode::normal, Folders::must_exist);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("Could not write ")) << missing.error();
  EXPECT_FALSE(fs::exists(dir / "absent"));
  fs::remove_all(dir);
}

// Saving over an existing file is the common case: every save after the first.
TEST(AtomicFile, SavesOverAnExistingFileAgainAndAgain) {
  const auto dir = fs::temp_directory_path() / "tovk-atomic-again";
  fs::remove_all(dir);
  const auto path = dir / "settings.json";
  for (int i = 0; i < 3; ++i) {
    const std::string text = "version " + std::to_string(i);
    auto r = write_file_atomically(path, text, i == 1 ? FileMode::owner_only : FileMode::normal);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(read_file_if_exists(path).value(), std::optional<std::string>(text));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1);

  // A plain move over an existing file replaces it.
  ASSERT_TRUE(write_file_atomically(dir / "new", "newer"));
  auto moved = replace_file(dir / "new", path);
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(read_file_if_exists(path).value(), std::optional<std::string>("newer"));
  EXPECT_FALSE(fs::exists(dir / "new"));
  auto missing = replace_file(dir / "new", path);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(os::is_not_found(missing.error())) << missing.error().message();
  fs::remove_all(dir);
}

// Bytes go out and come back as they are: no line-end translation, no end-of-file byte.
TEST(AtomicFile, WritesAndReadsBytesUnchanged) {
  const auto dir = fs::temp_directory_path() / "tovk-atomic-bytes";
  fs::remove_all(dir);
  const auto path = dir / "bytes.bin";
  const std::string bytes("a\nb\r\n\x1a\0z\xff", 9);
  ASSERT_TRUE(write_file_atomically(path, bytes));
  EXPECT_EQ(fs::file_size(path), bytes.size());
  auto read = read_file_bytes(path);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, std::optional<std::string>(bytes));
  fs::remove_all(dir);
}

// Only the names a killed write of this very file leaves go; everything else beside it stays.
TEST(AtomicFile, RemovesOnlyTheTemporariesOfItsOwnFile) {
  const auto dir = fs::temp_directory_path() / "tovk-atomic-stale";
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  const auto path = dir / "choices.json";
  const struct {
    std::string_view name;
    bool removed;
  } kCases[] = {
      {".choices.json.4242.0.tmp", true},
      {".choices.json.1.17.tmp", true},
      {".choices.json.backup.tmp", false}, // not a write's id
      {".choices.json.12.tmp", false},
      {".choices.json.1.2.3.tmp", false},
      {".choices.json..tmp", false},
      {".choices.json.1.2.tmp.old", false},
      {"choices.json.1.2.tmp", false},      // no leading dot
      {".other.json.1.2.tmp", false},       // another file's
      {".choices.jsonx.1.2.tmp", false},    // a name that only starts alike
      {"sub/.choices.json.1.2.tmp", false}, // another folder
      {"choices.json", false},
  };
  for (const auto &c : kCases)
    ASSERT_TRUE(write_file_atomically(dir / c.name, "x"));
  fs::create_directory(dir / ".choices.json.7.7.tmp"); // a folder is no temporary file
  EXPECT_EQ(remove_stale_temporaries(path), 2u);
  for (const auto &c : kCases)
    EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir / ".choices.json.7.7.tmp"));
  fs::remove_all(dir);
}

// Names outside ASCII and outside the system's code page: a folder "Zoë" and Bangla file names.
TEST(AtomicFile, KeepsUtf8NamesIntact) {
  const auto dir = fs::temp_directory_path() / os::path_from_utf8("tovk-Zoë-আমি");
  fs::remove_all(dir);
  const auto path = dir / os::path_from_utf8("আমি.txt");
  ASSERT_TRUE(write_file_atomically(path, "১"));
  ASSERT_TRUE(write_file_atomically(path, "২"));
  std::set<std::string> names;
  for (const auto &entry : fs::directory_iterator(dir))
    names.insert(os::path_to_utf8(entry.path().filename()));
  EXPECT_EQ(names, std::set<std::string>{"আমি.txt"});
  EXPECT_EQ(read_file_if_exists(path).value(), std::optional<std::string>("২"));

  auto bak = move_aside_to_bak(path);
  ASSERT_TRUE(bak) << bak.error();
  EXPECT_TRUE(os::path_to_utf8(bak->filename()).starts_with("আমি.txt.")) << os::path_to_utf8(*bak);
  // Error texts carry the name as UTF-8.
  auto r = read_file_if_exists(path / "below");
  if (!r) {
    EXPECT_NE(r.error().find("আমি.txt"), std::string::npos) << r.error();
  }
  fs::remove_all(dir);
}

TEST(Os, PathsAndEnvironmentValuesAreUtf8) {
  for (std::string_view text : {"plain", "Zoë", "আমি/তুমি.json", "C:/Users/Zoë"})
    EXPECT_EQ(os::path_to_utf8(os::path_from_utf8(text)), text);
  EXPECT_EQ(os::path_from_utf8("Zoë"), fs::path(u8"Zoë"));

  ASSERT_TRUE(os::set_env("TOVK_OS_TEST", "Zoë আমি"));
  EXPECT_EQ(os::get_env("TOVK_OS_TEST"), std::optional<std::string>("Zoë আমি"));
  ASSERT_TRUE(os::set_env("TOVK_OS_TEST", std::nullopt));
  EXPECT_EQ(os::get_env("TOVK_OS_TEST"), std::nullopt);
}

// Windows hands the program its arguments in UTF-16.
TEST(Os, ArgumentsBecomeUtf8) {
  const char16_t *wide[] = {u"tovra.exe",  u"--profile=Zoë", u"আমি",
                            u"\U0001F600", u"bad\xD800",     nullptr};
  Utf8Arguments args(5, wide);
  ASSERT_EQ(args.argc(), 5);
  EXPECT_EQ(std::string(args.argv()[1]), "--profile=Zoë");
  EXPECT_EQ(std::string(args.argv()[2]), "আমি");
  EXPECT_EQ(std::string(args.argv()[3]), "😀");
  EXPECT_EQ(std::string(args.argv()[4]), "bad\uFFFD");
  EXPECT_EQ(args.argv()[5], nullptr);
}

TEST(Os, ErrnoValuesReadAsTheCLibraryWritesThem) {
  // Through the system category, Windows would read EEXIST (17) as its own error 17.
  EXPECT_EQ(os::errno_error(EEXIST).message(), std::generic_category().message(EEXIST));
  EXPECT_EQ(os::errno_error(EEXIST), std::errc::file_exists);
  EXPECT_EQ(os::errno_error(ENOENT).message(), "No such file or directory");
  EXPECT_TRUE(os::is_not_found(os::errno_error(ENOENT)));
  EXPECT_FALSE(os::is_not_found(os::errno_error(EACCES)));
}

TEST(Os, UtcTimeAndRandomBytes) {
  const std::tm t = os::utc_time(86400 * 365 + 3661);
  EXPECT_EQ(t.tm_year, 71);
  EXPECT_EQ(t.tm_yday, 0);
  EXPECT_EQ(t.tm_hour, 1);
  EXPECT_EQ(t.tm_min, 1);
  EXPECT_EQ(t.tm_sec, 1);

  std::array<std::byte, 32> a{}, b{};
  ASSERT_TRUE(os::random_bytes(a));
  ASSERT_TRUE(os::random_bytes(b));
  EXPECT_NE(a, b);
}

} // namespace
} // namespace tovk::files
