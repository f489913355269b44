#pragma once
// The pages' commands of system-wide typing: switching it on and off, and the popup's pick.
#include <expected>
#include <string>

#include <nlohmann/json.hpp>

#include "global_phonetic/typing.h"

namespace tovk::global_phonetic {

using Answer = std::expected<nlohmann::json, std::string>;

// start_global_phonetic: null, or the start's error text.
Answer start_global_phonetic_command(PhoneticTyping &typing);
// stop_global_phonetic: null.
Answer stop_global_phonetic_command(PhoneticTyping &typing);
// set_phonetic_candidate {"word","bangla"}: reads both and does nothing else.
Answer set_phonetic_candidate_command(const nlohmann::json &args);
// inject_phonetic_text {"bangla","wordLen","addSpace"}: ends the word in the buffer and
// hands the text to the relay, which types it in place of the candidate (nothing while
// typing is off). Null; an argument error sends nothing.
Answer inject_phonetic_text_command(PhoneticTyping &typing, const nlohmann::json &args);

} // namespace tovk::global_phonetic
