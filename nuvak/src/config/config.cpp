#include "nuvak/config.h"

#include <system_error>

#include "base/os.h"

namespace nuvak {
namespace {

bool metadata_readable(std::string_view path) {
  if (path.empty())
    return false;
  std::error_code ec;
  const auto st = std::filesystem::status(tovk::os::path_from_utf8(path), ec);
  return !ec && st.type() != std::filesystem::file_type::not_found;
}

} // namespace

std::filesystem::path default_engine_user_dir() {
  // Environment values that are not UTF-8 count as unset (get_env).
  using tovk::os::get_env, tovk::os::path_from_utf8;
  if (auto xdg = get_env("XDG_DATA_HOME"))
    return path_from_utf8(*xdg + "/quorvane-keyboard");
  if (auto home = get_env("HOME"))
    return path_from_utf8(*home + "/.local/share" + "/quorvane-keyboard");
  if (auto local = get_env("LOCALAPPDATA"))
    return path_from_utf8(*local + "\\Quorvane");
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
  config.user_dir = tovk::os::path_from_utf8(path);
  return true;
}

} // namespace nuvak
