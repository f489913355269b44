#include "host/linux/app_origin.h"

#include <array>
#include <utility>

namespace tovk::host::linux_host {

bool is_app_uri(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin))
    return false;
  const std::string_view rest = uri.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

std::string app_url(std::string_view route) {
  std::string url(kAppOrigin);
  if (!route.starts_with('/'))
    url += '/';
  url += route;
  return url;
}

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return "application/octet-stream";
  const std::string_view ext = name.substr(dot);
  for (const auto &[suffix, type] : kTypes)
    if (ext == suffix)
      return type;
  return "application/octet-stream";
}

std::optional<Asset> find_asset(std::span<const embed::File> files, std::string_view path) {
  while (path.starts_with('/'))
    path.remove_prefix(1);
  if (path.empty())
    path = "index.html";
  // The table is matched exactly, so "..", "%2e" and the like simply find nothing.
  const embed::File *file = embed::find(files, path);
  if (!file)
    return std::nullopt;
  return Asset{file->data, mime_type_for(path)};
}

} // namespace tovk::host::linux_host
