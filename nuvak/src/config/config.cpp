#include "nuvak/config.h"

#include <cstdlib>
#include <system_error>

namespace nuvak {
namespace {

// Environment values that are not UTF-8 count as unset.
bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t min;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, min = 0x10000;
    } else {
      return false;
    }
    if (i + n >= s.size())
      return false;
    char32_t cp = b & (0x3F >> n);
    for (std::size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

const char *usable_env(const char *name) {
  const char *v = std::getenv(name);
  return v && is_valid_utf8(v) ? v : nullptr;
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
