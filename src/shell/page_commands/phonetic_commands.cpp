// Commands of Bangla typing: the engine's suggestions, the caret and the candidate popup,
// and system-wide typing.
#include "global_phonetic/typing.h"
#include "phonetic/popup.h"
#include "shell/command_row.h"
#include "shell/page_commands/rows.h"

namespace tovk::page_commands {

namespace {

using command::answer;
using command::arg;
using command::monitors;
using command::Request;
using command::windows;
using global_phonetic::PhoneticTyping;
using phonetic::PhoneticEngineService;

constexpr auto engine =
    [](const Request &r) -> json::Read<std::reference_wrapper<PhoneticEngineService>> {
  return std::ref(*r.services.engine);
};
constexpr auto typing = [](const Request &r) -> json::Read<std::reference_wrapper<PhoneticTyping>> {
  return std::ref(*r.services.typing);
};
// The caret's locator and the desktop; either may be missing.
constexpr auto caret = [](const Request &r) -> json::Read<host::CaretLocator *> {
  return r.services.caret;
};
constexpr auto desktop = [](const Request &r) -> json::Read<host::Desktop *> {
  return r.services.ai.desktop;
};
constexpr auto word = arg<"word", json::read_string>;

// The popup's pick reaches the program through inject_phonetic_text; this call only has its
// arguments checked.
void take_candidate(const std::string &, const std::string &) {}

// Ends the word in the buffer and hands the text to the relay, which types it in place of
// the candidate (nothing while typing is off). The word's length is checked, not used: the
// relay knows the word it replaces.
void inject_text(PhoneticTyping &typing, std::string &bangla, std::uint64_t, bool add_space) {
  typing.inject(std::move(bangla), add_space);
}

constexpr auto kInline = CommandRun::inline_on_loop;
constexpr auto kSpawned = CommandRun::spawned;

constexpr CommandRow kRows[] = {
    {"get_bangla_phonetic_suggestions", kInline,
     answer<&PhoneticEngineService::request_suggestions, engine, word>},
    {"remember_bangla_phonetic_selection", kInline,
     answer<&PhoneticEngineService::record_choice, engine, word,
            arg<"selectedIndex", json::read_usize>>},
    {"get_caret_pos", kInline, answer<phonetic::caret_position, caret, desktop>},
    {"show_phonetic_popup", kInline,
     answer<phonetic::show_phonetic_popup, windows, monitors, arg<"x", json::read_i32>,
            arg<"y", json::read_i32>, arg<"suggestionCount", json::read_u32>>},
    {"hide_phonetic_popup", kInline, answer<phonetic::hide_phonetic_popup, windows>},
    {"start_global_phonetic", kInline, answer<&PhoneticTyping::start, typing>},
    {"stop_global_phonetic", kInline, answer<&PhoneticTyping::stop, typing>},
    {"set_phonetic_candidate", kInline,
     answer<take_candidate, word, arg<"bangla", json::read_string>>},
    {"inject_phonetic_text", kSpawned,
     answer<inject_text, typing, arg<"bangla", json::read_string>, arg<"wordLen", json::read_usize>,
            arg<"addSpace", json::read_bool>>},
};

} // namespace

std::span<const CommandRow> phonetic_rows() {
  return kRows;
}

} // namespace tovk::page_commands
