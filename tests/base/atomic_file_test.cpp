#include "base/atomic_file.h"

#include <gtest/gtest.h>

namespace tovk::files {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTemporaries) {
  const auto dir = fs::temp_directory_path() / "tovk-atomic";
  fs::remove_all(dir);
  const auto path = dir / "nested" / "user.json";
  ASSERT_TRUE(write_file_atomically(path, "first"));
  ASSERT_TRUE(write_file_atomically(path, "second, longer"));
  EXPECT_EQ(**read_file_if_exists(path), "second, longer");
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator{}), 1);
  EXPECT_EQ(*read_file_if_exists(dir / "absent"), std::nullopt);

  auto bak = move_aside_to_bak(path);
  ASSERT_TRUE(bak);
  // "user.json.{UTC time}.bak": an earlier copy is never replaced.
  EXPECT_TRUE(bak->filename().string().starts_with("user.json.2")) << *bak;
  EXPECT_TRUE(bak->filename().string().ends_with(".bak")) << *bak;
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(move_aside_to_bak(path).error().starts_with("Could not move "));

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

} // namespace
} // namespace tovk::files
