#pragma once
// Files compiled into the binary by the embed tool.
#include <span>
#include <string_view>

namespace tovk::embed {

struct File {
  std::string_view path; // relative to the embedded folder, '/'-separated
  std::string_view data; // bytes; followed by a NUL that is not part of data
};

// Finds a file by path in a generated table; nullptr when absent.
inline const File *find(std::span<const File> files, std::string_view path) {
  for (const File &f : files)
    if (f.path == path) return &f;
  return nullptr;
}

} // namespace tovk::embed
