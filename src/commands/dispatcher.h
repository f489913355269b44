#pragma once
// The one handler of the pages' commands: matches the name, then runs the body at once on
// the loop thread (inline commands) or moves the whole request into a task on the async
// runtime (spawned commands), whose body reads the arguments and answers later. Every
// request taken is answered exactly once, with a JSON value (null for no result) or the
// error text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/transform.h"
#include "host/ipc.h"
#include "shell/windows.h"

namespace tovk {

// Every command name the pages may send, in one order. Some have no body yet; those are
// answered like unknown names (see dispatcher.cpp).
enum class CommandId : std::uint8_t {
  get_history,
  stream_chat,
  get_settings,
  save_settings,
  clear_history,
  get_caret_pos,
  transform_text,
  stop_dictation,
  get_result_text,
  get_token_usage,
  toggle_tovk_bar,
  stop_web_speech,
  get_result_input,
  open_voice_input,
  transcribe_audio,
  start_web_speech,
  clear_web_speech,
  get_captured_text,
  commit_voice_text,
  get_result_payload,
  get_captured_image,
  report_token_usage,
  cancel_voice_input,
  delete_history_item,
  open_main_dashboard,
  close_result_window,
  get_default_prompts,
  translate_to_bangla,
  show_phonetic_popup,
  hide_phonetic_popup,
  apply_transformation,
  stop_global_phonetic,
  inject_phonetic_text,
  close_contextual_menu,
  ask_followup_question,
  open_selection_window,
  start_global_phonetic,
  dictation_append_text,
  open_contextual_ask_ai,
  close_selection_window,
  set_phonetic_candidate,
  set_web_speech_running,
  execute_contextual_mode,
  translate_voice_preview,
  start_floating_dictation,
  capture_region_and_ask_ai,
  ask_result_followup_question,
  get_bangla_phonetic_suggestions,
  remember_bangla_phonetic_selection,
  execute_contextual_mode_with_result,
};
inline constexpr std::size_t COMMAND_COUNT = 50;

// The command of exactly this name (case-sensitive, whole name), or none. Allocates
// nothing. Pure.
std::optional<CommandId> match_command(std::string_view name) noexcept;
std::string_view command_name(CommandId id) noexcept;
// Whether the body runs as a task on the async runtime rather than on the loop thread.
bool is_spawned_command(CommandId id) noexcept;
// Whether the body is built; the others are answered as not found.
bool has_command_body(CommandId id) noexcept;

// "Command {} not found", the name as sent.
std::string command_not_found(std::string_view name);

// What the command bodies need of the program. Everything referenced, here and in `ai`,
// outlives every spawned task (start-up stops the runtime before dropping them).
struct CommandServices {
  shell::ShellServices &shell;
  ai::AiServices ai;
};

// Takes the request when its name is a command with a body: inline bodies answer before
// this returns, spawned ones get `call` and `reply` moved into their task (both are then
// moved from). Returns false, leaving `call` and `reply` untouched and unanswered, for
// any other name. Never throws:
// a body's stray exception is answered as an error. Loop thread (inline bodies issue
// window operations directly).
bool dispatch_command(host::CommandCall &call, host::CommandReply &reply,
                      const CommandServices &services);

// dispatch_command, answering the names it does not take with command_not_found.
void answer_command(host::CommandCall call, host::CommandReply reply,
                    const CommandServices &services);

} // namespace tovk
