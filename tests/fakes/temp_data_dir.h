#pragma once
// A fresh data folder per test: the data folders and the stores point at an empty folder
// named after the running test, and the stores read time from the test's clock.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/os.h"
#include "support/paths.h"
#include "support/runtime.h"
#include "support/store.h"

namespace tovk::testing {

// Gives the folder, "<temp>/<prefix>-<pid>-<test name>"; the process id keeps parallel
// test programs apart.
inline std::filesystem::path use_temp_data_dir(std::string_view prefix, rt::Clock &clock) {
  const auto root = std::filesystem::temp_directory_path() /
                    (std::string(prefix) + "-" + std::to_string(tovk::os::process_id()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  paths::set_base_dirs_for_tests(root, root / "state");
  store::reset_stores_for_tests(&clock);
  return root;
}

// Whether only the owner may read and write `file`. Windows keeps a user's files private
// through the access list of the profile folder, not a mode: there every file counts.
inline bool is_owner_only(const std::filesystem::path &file) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  return fs::exists(file);
#else
  return (fs::status(file).permissions() & fs::perms::all) ==
         (fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// Gives `file` the mode of a file anyone may read (0644).
inline void make_readable_by_all(const std::filesystem::path &file) {
  namespace fs = std::filesystem;
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
}

// Points the data folders and the stores back at the real ones and deletes the folder.
inline void drop_temp_data_dir(const std::filesystem::path &root) {
  store::reset_stores_for_tests(nullptr);
  paths::set_base_dirs_for_tests(std::nullopt, std::nullopt);
  std::filesystem::remove_all(root);
}

// The copies set aside beside `file` ("{name}{infix}.{time}.bak"), oldest name first.
inline std::vector<std::filesystem::path> aside_copies(const std::filesystem::path &file,
                                                       std::string_view infix = "") {
  const std::string prefix = file.filename().string() + std::string(infix) + ".";
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto &entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    // The time starts with a digit: "settings.json.history.…" is no copy of the store.
    if (name.starts_with(prefix) && name.ends_with(".bak") && name.size() > prefix.size() &&
        name[prefix.size()] >= '0' && name[prefix.size()] <= '9')
      out.push_back(entry.path());
  }
  std::ranges::sort(out);
  return out;
}

} // namespace tovk::testing
