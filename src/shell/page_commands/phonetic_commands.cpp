// Commands of Bangla typing: the engine's suggestions, the caret and the candidate popup,
// and system-wide typing.
#include "global_phonetic/commands.h"
#include "global_phonetic/typing.h"
#include "phonetic/popup.h"
#include "shell/page_commands/rows.h"

namespace tovk::page_commands {

namespace {

using host::CommandCall;

CommandAnswer get_bangla_phonetic_suggestions_body(const CommandCall &call,
                                                   const CommandServices &) {
  return phonetic::get_bangla_phonetic_suggestions_command(phonetic::phonetic_engine(), call.args);
}

CommandAnswer remember_bangla_phonetic_selection_body(const CommandCall &call,
                                                      const CommandServices &) {
  return phonetic::remember_bangla_phonetic_selection_command(phonetic::phonetic_engine(),
                                                              call.args);
}

CommandAnswer get_caret_pos_body(const CommandCall &, const CommandServices &services) {
  return phonetic::get_caret_pos_command(services.caret, services.ai.desktop);
}

CommandAnswer show_phonetic_popup_body(const CommandCall &call, const CommandServices &services) {
  return phonetic::show_phonetic_popup_command(services.shell.windows, services.shell.monitors,
                                               call.args);
}

CommandAnswer hide_phonetic_popup_body(const CommandCall &, const CommandServices &services) {
  return phonetic::hide_phonetic_popup_command(services.shell.windows);
}

CommandAnswer start_global_phonetic_body(const CommandCall &, const CommandServices &) {
  return global_phonetic::start_global_phonetic_command(global_phonetic::phonetic_typing());
}

CommandAnswer stop_global_phonetic_body(const CommandCall &, const CommandServices &) {
  return global_phonetic::stop_global_phonetic_command(global_phonetic::phonetic_typing());
}

CommandAnswer set_phonetic_candidate_body(const CommandCall &call, const CommandServices &) {
  return global_phonetic::set_phonetic_candidate_command(call.args);
}

CommandAnswer inject_phonetic_text_body(const CommandCall &call, const CommandServices &) {
  return global_phonetic::inject_phonetic_text_command(global_phonetic::phonetic_typing(),
                                                       call.args);
}

constexpr auto kInline = CommandRun::inline_on_loop;
constexpr auto kSpawned = CommandRun::spawned;

constexpr CommandRow kRows[] = {
    {"get_bangla_phonetic_suggestions", kInline, get_bangla_phonetic_suggestions_body},
    {"remember_bangla_phonetic_selection", kInline, remember_bangla_phonetic_selection_body},
    {"get_caret_pos", kInline, get_caret_pos_body},
    {"show_phonetic_popup", kInline, show_phonetic_popup_body},
    {"hide_phonetic_popup", kInline, hide_phonetic_popup_body},
    {"start_global_phonetic", kInline, start_global_phonetic_body},
    {"stop_global_phonetic", kInline, stop_global_phonetic_body},
    {"set_phonetic_candidate", kInline, set_phonetic_candidate_body},
    {"inject_phonetic_text", kSpawned, inject_phonetic_text_body},
};

} // namespace

std::span<const CommandRow> phonetic_rows() {
  return kRows;
}

} // namespace tovk::page_commands
