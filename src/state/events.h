#pragma once
// The backend events of settings, results and system-wide phonetic typing, with
// their payloads. Emitters may be called from any thread; each hands its payload to
// the host's broadcast on the calling thread and returns the host's error.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "host/event_emitter.h"
#include "state/records.h"
#include "state/settings.h"

namespace tovk {

inline constexpr std::string_view SETTINGS_CHANGED_EVENT = "settings-changed";
inline constexpr std::string_view RESULT_OPENED_EVENT = "result-opened";
inline constexpr std::string_view RESULT_READY_EVENT = "result-ready";
inline constexpr std::string_view PHONETIC_GLOBAL_UPDATE_EVENT = "phonetic-global-update";

// The state of the word being typed system-wide; an empty `word` means none.
struct PhoneticGlobalUpdate {
  std::string word;             // Roman letters typed for the current word
  std::uint64_t bangla_len = 0; // code points of the Bangla text typed for it
  std::vector<std::string> suggestions;
  std::uint64_t selected_index = 0;
  bool operator==(const PhoneticGlobalUpdate &) const = default;
};

// Code points, not bytes: "কি" is 2.
std::uint64_t bangla_len_of(std::string_view bangla);

// {"word":...,"bangla_len":...,"suggestions":[...],"selected_index":...}
std::string write_phonetic_global_update_json(const PhoneticGlobalUpdate &update);

// "settings-changed" with the record's JSON form.
std::expected<void, std::string> emit_settings_changed(host::EventEmitter &emitter,
                                                       AppSettings settings);
// "result-opened" with null.
std::expected<void, std::string> emit_result_opened(host::EventEmitter &emitter);
// "result-ready" with the payload's JSON form.
std::expected<void, std::string> emit_result_ready(host::EventEmitter &emitter,
                                                   const ResultReadyPayload &payload);
// "phonetic-global-update".
std::expected<void, std::string> emit_phonetic_global_update(host::EventEmitter &emitter,
                                                             PhoneticGlobalUpdate update);

} // namespace tovk
