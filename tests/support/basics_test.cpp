// Time, UUID, base64, known folders, atomic files.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "base/atomic_file.h"
#include "base/os.h"
#include "support/base64.h"
#include "support/paths.h"
#include "support/time.h"
#include "support/uuid.h"

namespace tovk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

TEST(Time, Rfc3339HasTheShortestWholeFraction) {
  const sys_time<nanoseconds> base = sys_days{2025y / January / 31} + 9h + 5min + 7s;
  const struct {
    nanoseconds sub;
    std::string_view text;
  } kCases[] = {
      {0ns, "2025-01-31T09:05:07+00:00"},
      {120ms, "2025-01-31T09:05:07.120+00:00"},
      {1ms, "2025-01-31T09:05:07.001+00:00"},
      {123456us, "2025-01-31T09:05:07.123456+00:00"},
      {1000001ns, "2025-01-31T09:05:07.001000001+00:00"},
      {999999999ns, "2025-01-31T09:05:07.999999999+00:00"},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(time::format_rfc3339_utc(time_point_cast<system_clock::duration>(base + c.sub)),
              c.text);
  EXPECT_EQ(time::format_rfc3339_utc(system_clock::time_point{}), "1970-01-01T00:00:00+00:00");
  const auto now = time::now_rfc3339_utc();
  EXPECT_TRUE(now.ends_with("+00:00"));
  EXPECT_GE(now.size(), 25u);
}

TEST(Uuid, IsVersion4AndUnique) {
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const auto u = new_uuid_v4();
    ASSERT_TRUE(std::regex_match(u, form)) << u;
    seen.insert(u);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(Base64, RoundTripsAllLengths) {
  const struct {
    std::string_view raw, text;
  } kCases[] = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string_view("\xff\xfe\x00", 3), "//4A"}};
  for (const auto &c : kCases) {
    EXPECT_EQ(base64::encode(c.raw), c.text);
    auto back = base64::decode(c.text);
    ASSERT_TRUE(back) << c.text << ": " << back.error();
    EXPECT_EQ(std::string(back->begin(), back->end()), c.raw);
  }
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i)
    all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(*base64::decode(base64::encode(all)), all);
}

TEST(Base64, StrictDecodingRefusesLooseForms) {
  const struct {
    std::string_view text, error;
  } kCases[] = {
      {"Zg", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Z===", "Invalid padding"},
      {"Zm9v\n", "Invalid symbol 10, offset 4."},
      {"Zm-v", "Invalid symbol 45, offset 2."},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Z=g=", "Invalid padding"},
      {"Zm9vY", "Invalid input length: 5"},
  };
  for (const auto &c : kCases) {
    auto r = base64::decode(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

// Sets environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
  explicit EnvGuard(std::initializer_list<const char *> names) {
    for (const char *name : names)
      saved_.emplace_back(name, os::get_env(name));
  }
  ~EnvGuard() {
    for (const auto &[name, value] : saved_)
      os::set_env(name, value);
  }

private:
  std::vector<std::pair<const char *, std::optional<std::string>>> saved_;
};

TEST(Paths, FollowTheEnvironmentUnlessOverridden) {
  EnvGuard guard{"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"};
#ifdef _WIN32
  // The known folders of the user: absolute, and the folders Windows names for them.
  auto roaming = paths::roaming_data_dir(), local = paths::local_data_dir();
  ASSERT_TRUE(roaming) << roaming.error();
  ASSERT_TRUE(local) << local.error();
  EXPECT_TRUE(roaming->is_absolute()) << os::path_to_utf8(*roaming);
  EXPECT_NE(*roaming, *local);
  if (auto appdata = os::get_env("APPDATA")) {
    EXPECT_EQ(*roaming, os::path_from_utf8(*appdata));
  }
  if (auto localappdata = os::get_env("LOCALAPPDATA")) {
    EXPECT_EQ(*local, os::path_from_utf8(*localappdata));
  }
#else
  // Values are UTF-8, whatever the locale.
  os::set_env("XDG_DATA_HOME", "/tmp/Zoë/আমি");
  os::set_env("XDG_STATE_HOME", "relative/ignored");
  os::set_env("HOME", "/home/zoë");
  auto roaming = paths::app_data_dir(), local = paths::local_data_dir();
  ASSERT_TRUE(roaming) << roaming.error();
  ASSERT_TRUE(local) << local.error();
  EXPECT_EQ(os::path_to_utf8(*roaming), "/tmp/Zoë/আমি/com.tovk.app");
  EXPECT_EQ(os::path_to_utf8(*local), "/home/zoë/.local/state");

  os::set_env("XDG_DATA_HOME", std::nullopt);
  os::set_env("HOME", std::nullopt);
  auto none = paths::roaming_data_dir();
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Could not find the home folder.");
#endif
  paths::set_base_dirs_for_tests(fs::path("/x/roam"), fs::path("/x/local"));
  EXPECT_EQ(paths::app_data_dir(), fs::path("/x/roam/com.tovk.app"));
  EXPECT_EQ(paths::app_local_data_dir(), fs::path("/x/local/com.tovk.app"));
  paths::set_base_dirs_for_tests(std::nullopt, std::nullopt);
}

TEST(AtomicFile, ReplacesWholeFilesAndLeavesNoTemporaries) {
  // A folder apart from the base library's test of the same name: the programs run at once.
  const auto dir = fs::temp_directory_path() / "tovk-atomic-aside";
  fs::remove_all(dir);
  const auto path = dir / "nested" / "user.json";
  ASSERT_TRUE(files::write_file_atomically(path, "first"));
  ASSERT_TRUE(files::write_file_atomically(path, "second, longer"));
  EXPECT_EQ(files::read_file_if_exists(path).value(), std::optional<std::string>("second, longer"));
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator{}), 1);
  EXPECT_EQ(files::read_file_if_exists(dir / "absent").value(), std::optional<std::string>());

  // Every copy set aside is kept, each under a name of its own.
  auto bak = files::move_aside_to_bak(path);
  ASSERT_TRUE(bak);
  EXPECT_TRUE(bak->filename().string().starts_with("user.json.2")) << *bak;
  EXPECT_TRUE(bak->filename().string().ends_with("Z.bak")) << *bak;
  EXPECT_FALSE(fs::exists(path));
  auto gone = files::move_aside_to_bak(path);
  ASSERT_FALSE(gone);
  EXPECT_TRUE(gone.error().starts_with("Could not move ")) << gone.error();
  ASSERT_TRUE(files::write_file_atomically(path, "third"));
  auto again = files::move_aside_to_bak(path);
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *bak);
  EXPECT_EQ(files::read_file_if_exists(*bak).value(), std::optional<std::string>("second, longer"));
  EXPECT_EQ(files::read_file_if_exists(*again).value(), std::optional<std::string>("third"));
  fs::remove(*bak);
  fs::remove(*again);

  // A folder in the file's place: the write fails and nothing is left behind.
  fs::create_directories(dir / "taken");
  auto r = files::write_file_atomically(dir / "taken", "x");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Could not write ")) << r.error();
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
  fs::remove_all(dir);
}

} // namespace
} // namespace tovk
