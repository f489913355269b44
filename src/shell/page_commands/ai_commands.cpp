// Commands of the AI flows: transforms, chat, follow-up questions, the prompts, the
// contextual modes, the result window and the screen-region question.
#include "ai/captured_image.h"
#include "ai/contextual.h"
#include "ai/followup.h"
#include "ai/prompts.h"
#include "ai/region.h"
#include "ai/result_window.h"
#include "ai/transform.h"
#include "shell/page_commands/rows.h"

namespace tovk::page_commands {

namespace {

using host::CommandCall;

CommandAnswer stream_chat_body(const CommandCall &call, const CommandServices &services) {
  return ai::stream_chat_command(services.ai, call.window_label, call.args);
}

CommandAnswer transform_text_body(const CommandCall &call, const CommandServices &services) {
  return ai::transform_text_command(services.ai, call.args);
}

CommandAnswer translate_to_bangla_body(const CommandCall &call, const CommandServices &services) {
  return ai::translate_to_bangla_command(services.ai, call.args);
}

CommandAnswer ask_followup_question_body(const CommandCall &call, const CommandServices &services) {
  return ai::ask_followup_question_command(services.ai, call.args);
}

CommandAnswer ask_result_followup_question_body(const CommandCall &call,
                                                const CommandServices &services) {
  return ai::ask_result_followup_question_command(services.ai, call.args);
}

// Answers later, from the clock's thread.
void apply_transformation_body(const CommandCall &call, const host::CommandReply &reply,
                               const CommandServices &services) {
  ai::apply_transformation_command(services.ai, call.args, reply);
}

CommandAnswer get_default_prompts_body(const CommandCall &, const CommandServices &) {
  return ai::default_prompts_value();
}

CommandAnswer get_captured_image_body(const CommandCall &, const CommandServices &) {
  auto image = ai::captured_image();
  return image ? nlohmann::json(std::move(*image)) : nlohmann::json(nullptr);
}

CommandAnswer execute_contextual_mode_body(const CommandCall &call,
                                           const CommandServices &services) {
  return ai::execute_contextual_mode_command(services.ai, call.args);
}

CommandAnswer execute_contextual_mode_with_result_body(const CommandCall &call,
                                                       const CommandServices &services) {
  return ai::execute_contextual_mode_with_result_command(services.ai, call.args);
}

CommandAnswer capture_region_and_ask_ai_body(const CommandCall &call,
                                             const CommandServices &services) {
  return ai::capture_region_and_ask_ai_command(services.ai, call.args);
}

CommandAnswer close_result_window_body(const CommandCall &, const CommandServices &services) {
  return ai::close_result_window_command(services.ai);
}

CommandAnswer open_contextual_ask_ai_body(const CommandCall &call,
                                          const CommandServices &services) {
  return ai::open_contextual_ask_ai_command(services.ai, call.args);
}

CommandAnswer close_selection_window_body(const CommandCall &, const CommandServices &services) {
  return ai::close_selection_window_command(services.ai);
}

constexpr auto kInline = CommandRun::inline_on_loop;
constexpr auto kSpawned = CommandRun::spawned;

constexpr CommandRow kRows[] = {
    {"stream_chat", kSpawned, stream_chat_body},
    {"transform_text", kSpawned, transform_text_body},
    {"translate_to_bangla", kSpawned, translate_to_bangla_body},
    {"apply_transformation", kSpawned, apply_transformation_body},
    {"ask_followup_question", kSpawned, ask_followup_question_body},
    {"ask_result_followup_question", kSpawned, ask_result_followup_question_body},
    {"get_default_prompts", kInline, get_default_prompts_body},
    {"get_captured_image", kInline, get_captured_image_body},
    {"execute_contextual_mode", kSpawned, execute_contextual_mode_body},
    {"execute_contextual_mode_with_result", kSpawned, execute_contextual_mode_with_result_body},
    {"capture_region_and_ask_ai", kSpawned, capture_region_and_ask_ai_body},
    {"close_result_window", kInline, close_result_window_body},
    {"open_contextual_ask_ai", kInline, open_contextual_ask_ai_body},
    {"close_selection_window", kInline, close_selection_window_body},
};

} // namespace

std::span<const CommandRow> ai_rows() {
  return kRows;
}

} // namespace tovk::page_commands
