#include "host/linux/app_origin.h"

#include <array>
#include <utility>

#include "support/json_read.h"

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

std::expected<CommandCall, std::string> decode_command(std::string_view window_label,
                                                       std::string_view message) {
  auto parsed = json::parse_json_text(message);
  if (!parsed)
    return std::unexpected("The command message is not valid JSON: " + parsed.error());
  const nlohmann::json &value = *parsed;
  if (!value.is_object())
    return std::unexpected(std::string("The command message is not an object."));
  auto cmd = value.find("cmd");
  if (cmd == value.end() || !cmd->is_string() || cmd->get_ref<const std::string &>().empty())
    return std::unexpected(std::string("The command message has no command name."));
  CommandCall call{std::string(window_label), cmd->get<std::string>(), nlohmann::json::object()};
  if (auto args = value.find("args"); args != value.end() && !args->is_null()) {
    if (!args->is_object())
      return std::unexpected(std::string("The command arguments are not an object."));
    call.args = *args;
  }
  return call;
}

std::string encode_answer(const std::expected<nlohmann::json, std::string> &answer) {
  nlohmann::json out = nlohmann::json::object();
  if (answer)
    out["ok"] = *answer;
  else
    out["error"] = answer.error();
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace tovk::host::linux_host
