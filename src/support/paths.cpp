#include "support/paths.h"

#include <mutex>

#include "base/os.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>
#endif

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
  auto v = os::get_env(name);
  if (!v)
    return std::nullopt;
  std::filesystem::path p = os::path_from_utf8(*v);
  if (!p.is_absolute())
    return std::nullopt;
  return p;
}

std::optional<std::filesystem::path> overridden(bool roaming) {
  auto &o = overrides();
  std::lock_guard lock(o.mutex);
  return roaming ? o.roaming : o.local;
}

const std::string kNoHome = "Could not find the home folder.";

#ifdef _WIN32

std::optional<std::filesystem::path> shell_folder(const KNOWNFOLDERID &id) {
  PWSTR raw = nullptr;
  const HRESULT hr = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  std::optional<std::filesystem::path> out;
  if (SUCCEEDED(hr) && raw && *raw)
    out = std::filesystem::path(raw);
  ::CoTaskMemFree(raw);
  return out;
}

#endif

std::expected<std::filesystem::path, std::string> base(bool roaming) {
  if (auto set = overridden(roaming))
    return *set;
  return known_folder(roaming ? KnownFolder::roaming_app_data : KnownFolder::local_app_data);
}

} // namespace

#ifdef _WIN32

// The known folder, else the variable Windows sets for it.
std::expected<std::filesystem::path, std::string> known_folder(KnownFolder folder) {
  const bool roaming = folder == KnownFolder::roaming_app_data;
  if (auto p = shell_folder(roaming ? FOLDERID_RoamingAppData : FOLDERID_LocalAppData))
    return *p;
  if (auto p = absolute_env(roaming ? "APPDATA" : "LOCALAPPDATA"))
    return *p;
  return std::unexpected(kNoHome);
}

#else

std::expected<std::filesystem::path, std::string> known_folder(KnownFolder folder) {
  const bool roaming = folder == KnownFolder::roaming_app_data;
  if (auto p = absolute_env(roaming ? "XDG_DATA_HOME" : "XDG_STATE_HOME"))
    return *p;
  if (auto home = absolute_env("HOME"))
    return *home / (roaming ? ".local/share" : ".local/state");
  return std::unexpected(kNoHome);
}

#endif

std::expected<std::filesystem::path, std::string> roaming_data_dir() {
  return base(true);
}

std::expected<std::filesystem::path, std::string> local_data_dir() {
  return base(false);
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
