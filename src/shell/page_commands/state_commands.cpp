// Commands on the stored records: history, settings, token usage, the last result.
#include "shell/page_commands/rows.h"
#include "shell/windows.h"
#include "state/history.h"
#include "state/last_result.h"
#include "state/settings.h"
#include "state/settings_save.h"
#include "support/json_read.h"

namespace tovk::page_commands {

namespace {

using host::CommandCall;

CommandAnswer get_history_body(const CommandCall &, const CommandServices &) {
  return from_json_text(get_history());
}

CommandAnswer clear_history_body(const CommandCall &, const CommandServices &) {
  return null_or_error(clear_history());
}

CommandAnswer delete_history_item_body(const CommandCall &call, const CommandServices &) {
  const json::CommandArgs reader("delete_history_item", call.args);
  auto id = reader.get("id", json::read_string);
  if (!id)
    return std::unexpected(std::move(id.error()));
  return null_or_error(delete_history_item(*id));
}

CommandAnswer get_settings_body(const CommandCall &, const CommandServices &) {
  return from_json_text(get_settings());
}

CommandAnswer save_settings_body(const CommandCall &call, const CommandServices &services) {
  SettingsSaveServices save{services.shell.events, services.settings,
                            services.shell.settings_store};
  save.hooks.show_bar = shell::settings_bar_hook(services.shell.windows, services.shell.monitors);
  return save_settings_command(save, call.args);
}

CommandAnswer get_token_usage_body(const CommandCall &, const CommandServices &) {
  return nlohmann::json(get_token_usage());
}

CommandAnswer report_token_usage_body(const CommandCall &call, const CommandServices &) {
  const json::CommandArgs reader("report_token_usage", call.args);
  auto tokens = reader.get("tokens", json::read_u32);
  if (!tokens)
    return std::unexpected(std::move(tokens.error()));
  return null_or_error(report_token_usage(*tokens));
}

CommandAnswer get_result_text_body(const CommandCall &, const CommandServices &) {
  return nlohmann::json(result_text());
}

CommandAnswer get_result_input_body(const CommandCall &, const CommandServices &) {
  return nlohmann::json(result_input());
}

CommandAnswer get_captured_text_body(const CommandCall &, const CommandServices &) {
  return nlohmann::json(captured_text());
}

CommandAnswer get_result_payload_body(const CommandCall &, const CommandServices &) {
  return from_json_text(get_result_payload());
}

constexpr auto kInline = CommandRun::inline_on_loop;
// The key's lookup may wait on the secret service (a locked keyring, a slow bus): never on
// the loop thread, whose windows would freeze meanwhile.
constexpr auto kSpawned = CommandRun::spawned;

constexpr CommandRow kRows[] = {
    {"get_history", kInline, get_history_body},
    {"clear_history", kInline, clear_history_body},
    {"delete_history_item", kInline, delete_history_item_body},
    {"get_settings", kSpawned, get_settings_body},
    {"save_settings", kSpawned, save_settings_body},
    {"get_token_usage", kInline, get_token_usage_body},
    {"report_token_usage", kInline, report_token_usage_body},
    {"get_result_text", kInline, get_result_text_body},
    {"get_result_input", kInline, get_result_input_body},
    {"get_captured_text", kInline, get_captured_text_body},
    {"get_result_payload", kInline, get_result_payload_body},
};

} // namespace

std::span<const CommandRow> state_rows() {
  return kRows;
}

} // namespace tovk::page_commands
