#include "state/events.h"

#include <string>

#include "base/utf8.h"

namespace tovk {

std::uint64_t bangla_len_of(std::string_view bangla) {
  return utf8::count_scalars(bangla);
}

std::string write_phonetic_global_update_json(const PhoneticGlobalUpdate &u) {
  std::string out = "{\"word\":";
  write_json_string(out, u.word);
  out += ",\"bangla_len\":";
  out += std::to_string(u.bangla_len);
  out += ",\"suggestions\":[";
  for (std::size_t i = 0; i < u.suggestions.size(); ++i) {
    if (i)
      out += ',';
    write_json_string(out, u.suggestions[i]);
  }
  out += "],\"selected_index\":";
  out += std::to_string(u.selected_index);
  out += '}';
  return out;
}

std::expected<void, std::string> emit_settings_changed(host::EventEmitter &emitter,
                                                       AppSettings settings) {
  return emitter.broadcast(SETTINGS_CHANGED_EVENT, write_settings_json(settings));
}

std::expected<void, std::string> emit_result_opened(host::EventEmitter &emitter) {
  return emitter.broadcast(RESULT_OPENED_EVENT, "null");
}

std::expected<void, std::string> emit_result_ready(host::EventEmitter &emitter,
                                                   const ResultReadyPayload &payload) {
  return emitter.broadcast(RESULT_READY_EVENT, write_result_payload_json(payload));
}

std::expected<void, std::string> emit_phonetic_global_update(host::EventEmitter &emitter,
                                                             PhoneticGlobalUpdate update) {
  return emitter.broadcast(PHONETIC_GLOBAL_UPDATE_EVENT, write_phonetic_global_update_json(update));
}

} // namespace tovk
