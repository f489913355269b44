#include "user_files.h"

#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "base/os.h"
#include "mirvuk/spelling.h"

namespace nuvak {

namespace fs = std::filesystem;

UserMapFile read_user_map(const fs::path &file) {
  UserMapFile out;
  auto text = tovk::files::read_file_bytes(file);
  if (!text) {
    out.state = UserMapFile::State::Unreadable;
    out.problem = "could not be read: " + tovk::os::error_text(text.error());
    return out;
  }
  if (!*text)
    return out;
  // Invalid UTF-8 inside a string is a parse error too.
  nlohmann::json value = nlohmann::json::parse(**text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    out.state = UserMapFile::State::Damaged;
    out.problem = value.is_discarded() ? "is not valid JSON" : "is not a JSON object";
    return out;
  }
  out.state = UserMapFile::State::Read;
  out.map.reserve(value.size());
  std::size_t dropped = 0;
  for (auto &[key, member] : value.items()) {
    if (member.is_string())
      out.map.insert_or_assign(mirvuk::fold_bangla_spelling(key),
                               mirvuk::fold_bangla_spelling(member.get_ref<const std::string &>()));
    else
      ++dropped;
  }
  if (dropped > 0) {
    out.state = UserMapFile::State::Damaged;
    out.problem = std::to_string(dropped) + " member(s) whose value is not a string were left out";
  }
  return out;
}

std::string write_user_map(const TextMap &map) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto &[key, value] : map)
    object[key] = value;
  // Replacement characters rather than an exception for a value that is not UTF-8.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace nuvak
