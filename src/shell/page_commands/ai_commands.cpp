// Commands of the AI flows: transforms, chat, follow-up questions, the prompts, the
// contextual modes, the result window and the screen-region question.
#include "ai/chat.h"
#include "ai/contextual.h"
#include "ai/followup.h"
#include "ai/prompts.h"
#include "ai/region.h"
#include "ai/result_window.h"
#include "ai/transform.h"
#include "shell/command_row.h"
#include "shell/page_commands/rows.h"

namespace tovk::page_commands {

namespace {

using command::ai_services;
using command::answer;
using command::answer_later;
using command::arg;

constexpr auto messages = arg<"messages", ai::chat_messages_from_value>;
constexpr auto text = arg<"text", json::read_string>;

constexpr auto kInline = CommandRun::inline_on_loop;
constexpr auto kSpawned = CommandRun::spawned;

constexpr CommandRow kRows[] = {
    // Streams to the calling window only.
    {"stream_chat", kSpawned,
     answer<ai::stream_chat, ai_services, command::window_label, messages>},
    {"transform_text", kSpawned,
     answer<ai::transform_text, ai_services, arg<"payload", ai::transform_payload_from_value>>},
    {"translate_to_bangla", kSpawned, answer<ai::translate_to_bangla, ai_services, text>},
    // Answers later, from the clock's thread.
    {"apply_transformation", kSpawned, answer_later<ai::apply_transformation, ai_services, text>},
    {"ask_followup_question", kSpawned, answer<ai::ask_followup_question, ai_services, messages>},
    {"ask_result_followup_question", kSpawned,
     answer<ai::ask_result_followup_question, ai_services, messages>},
    {"get_default_prompts", kInline, answer<ai::default_prompts_value>},
    {"get_captured_image", kInline, answer<&WritingPress::image, command::writing_press>},
    {"execute_contextual_mode", kSpawned,
     answer<ai::execute_contextual_mode, ai_services, text, arg<"mode", json::read_string>>},
    {"execute_contextual_mode_with_result", kSpawned,
     answer<ai::execute_contextual_mode_with_result, ai_services, text,
            arg<"mode", json::read_string>>},
    {"capture_region_and_ask_ai", kSpawned,
     answer<ai::ask_ai_about_region, ai_services, arg<"region", ai::region_from_value>>},
    {"close_result_window", kInline, answer<ai::close_result_window, ai_services>},
    {"open_contextual_ask_ai", kInline, answer<ai::open_explain_result, ai_services, text>},
    {"close_selection_window", kInline, answer<ai::close_selection_overlay, ai_services>},
};

} // namespace

std::span<const CommandRow> ai_rows() {
  return kRows;
}

} // namespace tovk::page_commands
