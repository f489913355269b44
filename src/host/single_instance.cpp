#include "host/single_instance.h"

#include <nlohmann/json.hpp>

#include "support/json_text.h"

namespace tovk::host {

std::string encode_launch_request(const LaunchRequest &request) {
  nlohmann::json value = {{"args", request.args}, {"cwd", request.cwd}};
  // Invalid UTF-8 in an argument is replaced rather than refused: the message must go.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::expected<LaunchRequest, std::string> decode_launch_request(std::string_view line) {
  const std::string malformed = "Malformed launch message.";
  if (line.ends_with('\n'))
    line.remove_suffix(1);
  if (line.size() > kMaxLaunchMessage || line.find('\n') != std::string_view::npos)
    return std::unexpected(malformed);
  auto parsed = json::parse_bounded_json<nlohmann::json>(line);
  if (!parsed || !parsed->is_object())
    return std::unexpected(malformed);
  const nlohmann::json &value = *parsed;
  auto args = value.find("args");
  auto cwd = value.find("cwd");
  if (args == value.end() || !args->is_array() || cwd == value.end() || !cwd->is_string())
    return std::unexpected(malformed);
  LaunchRequest request;
  for (const auto &arg : *args) {
    if (!arg.is_string())
      return std::unexpected(malformed);
    request.args.push_back(arg.get<std::string>());
  }
  request.cwd = cwd->get<std::string>();
  return request;
}

} // namespace tovk::host
