#include "utility/string_map.h"

#include <nlohmann/json.hpp>

namespace nuvak {

std::expected<StringMap, std::string> parse_string_map(std::string_view json) {
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error &e) {
    return std::unexpected(std::string("not valid JSON: ") + e.what());
  }
  if (!value.is_object())
    return std::unexpected("not a JSON object");
  StringMap map;
  map.reserve(value.size());
  for (auto &[key, member] : value.items()) {
    if (!member.is_string())
      return std::unexpected("the value of \"" + key + "\" is not a string");
    map.insert_or_assign(key, member.get_ref<std::string &>());
  }
  return map;
}

} // namespace nuvak
