#include "nuvak/config.h"

#include <cstdlib>
#include <system_error>

#include "base/utf8.h"

namespace nuvak {
namespace {

// Environment values that are not UTF-8 count as unset.
const char *usable_env(const char *name) {
  const char *v = std::getenv(name);
  return v && tovk::utf8::is_valid(v) ? v : nullptr;
}

bool metadata_readable(std::string_view path) {
  if (path.empty())
    return false;
  std::error_code ec;
  const auto st = std::filesystem::status(std::filesystem::path(path), ec);
  return !ec && st.type() != std::filesystem::file_type::not_found;
}

} // namespace

std::filesystem::path default_engine_user_dir() {
  if (const char *xdg = usable_env("XDG_DATA_HOME"))
    return std::filesystem::path(std::string(xdg) + "/quorvane-keyboard");
  if (const char *home = usable_env("HOME"))
    return std::filesystem::path(std::string(home) + "/.local/share" + "/quorvane-keyboard");
  if (const char *local = usable_env("LOCALAPPDATA"))
    return std::filesystem::path(std::string(local) + "\\Quorvane");
  return {};
}

bool set_engine_layout(EngineConfig &config, std::string_view value) {
  if (value == LAYOUT_QIREL || value == LAYOUT_VELTO_PHONETIC || metadata_readable(value)) {
    config.layout = value;
    return true;
  }
  return false;
}

bool set_engine_user_dir(EngineConfig &config, std::string_view path) {
  if (!metadata_readable(path))
    return false;
  config.user_dir = std::filesystem::path(path);
  return true;
}

} // namespace nuvak
