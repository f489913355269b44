#pragma once
// Where a Chrome or Edge for browser speech recognition may be installed: the places each
// platform looks, in order of preference. The speech launcher takes the first that exists.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovk::host {

struct BrowserCandidate {
  std::filesystem::path path;
  std::string kind; // "chrome" or "edge"
  bool operator==(const BrowserCandidate &) const = default;
};

// An environment variable's value, or none when it is unset (or not valid text).
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The Windows places: Chrome under the 64-bit and 32-bit program folders and the user's
// local application data (skipped without LOCALAPPDATA), then Edge under the 32-bit and
// 64-bit program folders. Each variable is read once. Pure.
std::vector<BrowserCandidate> windows_browser_candidates(const EnvLookup &env);

// "chromium", "chromium-browser", "google-chrome" (kind "chrome") and "microsoft-edge"
// (kind "edge") in each folder of `path_list` (':'-separated; empty entries skipped), by
// name first, then by folder. Pure.
std::vector<BrowserCandidate> path_browser_candidates(std::string_view path_list);

} // namespace tovk::host
