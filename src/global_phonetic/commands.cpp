#include "global_phonetic/commands.h"

#include "support/json_read.h"

namespace tovk::global_phonetic {

Answer start_global_phonetic_command(PhoneticTyping &typing) {
  if (auto started = typing.start(); !started)
    return std::unexpected(started.error());
  return nullptr;
}

Answer stop_global_phonetic_command(PhoneticTyping &typing) {
  typing.stop();
  return nullptr;
}

Answer set_phonetic_candidate_command(const nlohmann::json &args) {
  const json::CommandArgs reader("set_phonetic_candidate", args);
  if (auto word = reader.get("word", json::read_string); !word)
    return std::unexpected(word.error());
  if (auto bangla = reader.get("bangla", json::read_string); !bangla)
    return std::unexpected(bangla.error());
  return nullptr;
}

Answer inject_phonetic_text_command(PhoneticTyping &typing, const nlohmann::json &args) {
  const json::CommandArgs reader("inject_phonetic_text", args);
  auto bangla = reader.get("bangla", json::read_string);
  if (!bangla)
    return std::unexpected(bangla.error());
  if (auto len = reader.get("wordLen", json::read_usize); !len)
    return std::unexpected(len.error());
  auto add_space = reader.get("addSpace", json::read_bool);
  if (!add_space)
    return std::unexpected(add_space.error());
  typing.inject(std::move(*bangla), *add_space);
  return nullptr;
}

} // namespace tovk::global_phonetic
