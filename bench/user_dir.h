#pragma once
// Shared by the engine benchmarks.
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace tovk::bench {

// An empty folder for the engine's user files, so no remembered choice or user file takes
// part; made on first use and removed at exit.
inline const std::filesystem::path &empty_user_dir() {
  struct TempDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tovk_bench_user_" + std::to_string(::getpid()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const TempDir dir;
  return dir.path;
}

} // namespace tovk::bench
