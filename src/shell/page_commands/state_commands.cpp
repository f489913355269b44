// Commands on the stored records: history, settings, token usage; the readers of the writing
// shortcut's press and its result.
#include "shell/command_row.h"
#include "shell/page_commands/rows.h"
#include "shell/windows.h"
#include "state/history.h"
#include "state/settings.h"
#include "state/writing_press.h"
#include "support/json_read.h"

namespace tovk::page_commands {

namespace {

using command::answer;
using command::answer_text;
using command::arg;
using command::optional_arg;
using command::writing_press;

constexpr auto kInline = CommandRun::inline_on_loop;
// The key's lookup may wait on the secret service (a locked keyring, a slow bus): never on
// the loop thread, whose windows would freeze meanwhile.
constexpr auto kSpawned = CommandRun::spawned;

constexpr CommandRow kRows[] = {
    {"get_history", kInline,
     answer_text<get_history, optional_arg<"offset", json::read_u32>,
                 optional_arg<"limit", json::read_u32>>},
    {"get_history_summary", kInline,
     answer_text<get_history_summary, arg<"recent", json::read_u32>>},
    {"clear_history", kInline, answer<clear_history>},
    {"delete_history_item", kInline, answer<delete_history_item, arg<"id", json::read_string>>},
    {"get_settings", kSpawned, answer_text<get_settings>},
    {"save_settings", kSpawned,
     answer<shell::save_settings, command::shell_services,
            arg<"settings", app_settings_from_value>>},
    {"get_token_usage", kInline, answer<get_token_usage>},
    {"report_token_usage", kInline, answer<report_token_usage, arg<"tokens", json::read_u32>>},
    {"get_result_text", kInline, answer<&WritingPress::result_text, writing_press>},
    {"get_result_input", kInline, answer<&WritingPress::result_input, writing_press>},
    {"get_captured_text", kInline, answer<&WritingPress::captured_text, writing_press>},
    {"get_result_payload", kInline, answer_text<&WritingPress::result_json, writing_press>},
};

} // namespace

std::span<const CommandRow> state_rows() {
  return kRows;
}

} // namespace tovk::page_commands
