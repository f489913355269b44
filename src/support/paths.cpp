#include "support/paths.h"

#include <cstdlib>
#include <mutex>

namespace tovk::paths {

namespace {

struct Overrides {
  std::mutex mutex;
  std::optional<std::filesystem::path> roaming, local;
};
Overrides &overrides() {
  static Overrides o;
  return o;
}

std::optional<std::filesystem::path> absolute_env(const char *name) {
  const char *v = std::getenv(name);
  if (!v || !*v)
    return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute())
    return std::nullopt;
  return p;
}

std::expected<std::filesystem::path, std::string> base(const char *var, const char *home_rel,
                                                       bool roaming) {
  {
    auto &o = overrides();
    std::lock_guard lock(o.mutex);
    const auto &set = roaming ? o.roaming : o.local;
    if (set)
      return *set;
  }
  if (auto p = absolute_env(var))
    return *p;
  if (auto home = absolute_env("HOME"))
    return *home / home_rel;
  return std::unexpected(std::string("Could not find the home folder."));
}

} // namespace

std::expected<std::filesystem::path, std::string> roaming_data_dir() {
  return base("XDG_DATA_HOME", ".local/share", true);
}

std::expected<std::filesystem::path, std::string> local_data_dir() {
  return base("XDG_STATE_HOME", ".local/state", false);
}

std::expected<std::filesystem::path, std::string> app_data_dir() {
  auto base = roaming_data_dir();
  if (!base) return base;
  return *base / APP_IDENTIFIER;
}

std::expected<std::filesystem::path, std::string> app_local_data_dir() {
  auto base = local_data_dir();
  if (!base) return base;
  return *base / APP_IDENTIFIER;
}

void set_base_dirs_for_tests(std::optional<std::filesystem::path> roaming,
                             std::optional<std::filesystem::path> local) {
  auto &o = overrides();
  std::lock_guard lock(o.mutex);
  o.roaming = std::move(roaming);
  o.local = std::move(local);
}

} // namespace tovk::paths
