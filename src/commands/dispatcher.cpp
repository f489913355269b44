#include "commands/dispatcher.h"

#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ai/captured_image.h"
#include "ai/contextual.h"
#include "ai/followup.h"
#include "ai/prompts.h"
#include "ai/region.h"
#include "ai/result_window.h"
#include "commands/history.h"
#include "commands/last_result.h"
#include "commands/settings.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/runtime.h"
#include "voice/voice_session.h"

namespace tovk {

namespace {

using namespace std::string_view_literals;
using Answer = std::expected<nlohmann::json, std::string>;

constexpr std::string_view kTarget = "tovk_lib::commands";

// Indexed by CommandId.
constexpr std::array<std::string_view, COMMAND_COUNT> kCommandNames = {
    "get_history",
    "stream_chat",
    "get_settings",
    "save_settings",
    "clear_history",
    "get_caret_pos",
    "transform_text",
    "stop_dictation",
    "get_result_text",
    "get_token_usage",
    "toggle_tovk_bar",
    "stop_web_speech",
    "get_result_input",
    "open_voice_input",
    "transcribe_audio",
    "start_web_speech",
    "clear_web_speech",
    "get_captured_text",
    "commit_voice_text",
    "get_result_payload",
    "get_captured_image",
    "report_token_usage",
    "cancel_voice_input",
    "delete_history_item",
    "open_main_dashboard",
    "close_result_window",
    "get_default_prompts",
    "translate_to_bangla",
    "show_phonetic_popup",
    "hide_phonetic_popup",
    "apply_transformation",
    "stop_global_phonetic",
    "inject_phonetic_text",
    "close_contextual_menu",
    "ask_followup_question",
    "open_selection_window",
    "start_global_phonetic",
    "dictation_append_text",
    "open_contextual_ask_ai",
    "close_selection_window",
    "set_phonetic_candidate",
    "set_web_speech_running",
    "execute_contextual_mode",
    "translate_voice_preview",
    "start_floating_dictation",
    "capture_region_and_ask_ai",
    "ask_result_followup_question",
    "get_bangla_phonetic_suggestions",
    "remember_bangla_phonetic_selection",
    "execute_contextual_mode_with_result",
};

// The bodies that hand back JSON text: the interface gets it as a value.
Answer from_json_text(std::expected<std::string, std::string> text) {
  if (!text)
    return std::unexpected(std::move(text.error()));
  auto value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded())
    return std::unexpected(std::string("The command's answer is not valid JSON."));
  return value;
}

Answer null_or_error(std::expected<void, std::string> done) {
  if (!done)
    return std::unexpected(std::move(done.error()));
  return nlohmann::json(nullptr);
}

// Hides the contextual menu when it exists; its failure is of no interest to the page.
Answer close_contextual_menu(host::WindowHost &windows) {
  constexpr std::string_view label = shell::CONTEXTUAL_MENU_WINDOW;
  if (windows.exists(label)) {
    if (auto hidden = windows.hide(label); !hidden)
      TOVK_LOG_DEBUG(kTarget, "Could not hide {}: {}", label, hidden.error());
  }
  return nlohmann::json(nullptr);
}

Answer report_token_usage_command(const nlohmann::json &args) {
  const json::CommandArgs reader("report_token_usage", args);
  auto tokens = reader.get("tokens", json::read_u32);
  if (!tokens)
    return std::unexpected(std::move(tokens.error()));
  return null_or_error(report_token_usage(*tokens));
}

Answer delete_history_item_command(const nlohmann::json &args) {
  const json::CommandArgs reader("delete_history_item", args);
  auto id = reader.get("id", json::read_string);
  if (!id)
    return std::unexpected(std::move(id.error()));
  return null_or_error(delete_history_item(*id));
}

// Runs one inline body. Only ids with an inline body reach here.
Answer run_inline(CommandId id, const host::CommandCall &call, const CommandServices &services) {
  shell::ShellServices &app = services.shell;
  switch (id) {
  case CommandId::get_history:
    return from_json_text(get_history());
  case CommandId::get_settings:
    return from_json_text(get_settings());
  case CommandId::clear_history:
    return null_or_error(clear_history());
  case CommandId::get_result_text:
    return nlohmann::json(result_text());
  case CommandId::get_token_usage:
    return nlohmann::json(get_token_usage());
  case CommandId::toggle_tovk_bar:
    return shell::toggle_tovk_bar(app);
  case CommandId::get_result_input:
    return nlohmann::json(result_input());
  case CommandId::open_voice_input: {
    auto voice = app.voice();
    return voice::open_voice_input_command(voice, call.args);
  }
  case CommandId::get_captured_text:
    return nlohmann::json(captured_text());
  case CommandId::get_result_payload:
    return from_json_text(get_result_payload());
  case CommandId::get_captured_image: {
    auto image = ai::captured_image();
    return image ? nlohmann::json(std::move(*image)) : nlohmann::json(nullptr);
  }
  case CommandId::report_token_usage:
    return report_token_usage_command(call.args);
  case CommandId::cancel_voice_input: {
    auto voice = app.voice();
    return voice::cancel_voice_input_command(voice, call.args);
  }
  case CommandId::delete_history_item:
    return delete_history_item_command(call.args);
  case CommandId::open_main_dashboard:
    return shell::open_main_dashboard(app);
  case CommandId::get_default_prompts:
    return ai::default_prompts_value();
  case CommandId::close_contextual_menu:
    return close_contextual_menu(app.windows);
  case CommandId::close_result_window:
    return ai::close_result_window_command(services.ai);
  case CommandId::open_contextual_ask_ai:
    return ai::open_contextual_ask_ai_command(services.ai, call.args);
  case CommandId::open_selection_window:
    return null_or_error(shell::open_selection_overlay(app));
  case CommandId::close_selection_window:
    return ai::close_selection_window_command(services.ai);
  default:
    return std::unexpected(command_not_found(command_name(id)));
  }
}

// Runs one spawned body on a runtime thread. Only ids with a spawned body reach here,
// except apply_transformation, which answers through the reply itself.
Answer run_spawned(CommandId id, const host::CommandCall &call, const CommandServices &services) {
  const ai::AiServices &ai_services = services.ai;
  switch (id) {
  case CommandId::stream_chat:
    return ai::stream_chat_command(ai_services, call.window_label, call.args);
  case CommandId::transform_text:
    return ai::transform_text_command(ai_services, call.args);
  case CommandId::translate_to_bangla:
    return ai::translate_to_bangla_command(ai_services, call.args);
  case CommandId::ask_followup_question:
    return ai::ask_followup_question_command(ai_services, call.args);
  case CommandId::ask_result_followup_question:
    return ai::ask_result_followup_question_command(ai_services, call.args);
  case CommandId::execute_contextual_mode:
    return ai::execute_contextual_mode_command(ai_services, call.args);
  case CommandId::execute_contextual_mode_with_result:
    return ai::execute_contextual_mode_with_result_command(ai_services, call.args);
  case CommandId::capture_region_and_ask_ai:
    return ai::capture_region_and_ask_ai_command(ai_services, call.args);
  default:
    return std::unexpected(command_not_found(command_name(id)));
  }
}

std::string stray_failure(CommandId id, std::string_view what) {
  TOVK_LOG_ERROR(kTarget, "Command {} failed unexpectedly: {}", command_name(id), what);
  return fmt::format("Command {} failed unexpectedly: {}", command_name(id), what);
}

// A body's answer, with anything it throws turned into an error answer.
template <class F> Answer guarded(CommandId id, F &&body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception &e) {
    return std::unexpected(stray_failure(id, e.what()));
  } catch (...) {
    return std::unexpected(stray_failure(id, "unknown exception"));
  }
}

// Sends `answer`, keeping a throwing responder from escaping into the caller.
void send(CommandId id, const host::CommandReply &reply, Answer answer) noexcept {
  try {
    reply(std::move(answer));
  } catch (const std::exception &e) {
    TOVK_LOG_ERROR(kTarget, "Could not answer command {}: {}", command_name(id), e.what());
  } catch (...) {
    TOVK_LOG_ERROR(kTarget, "Could not answer command {}", command_name(id));
  }
}

// apply_transformation answers later, from the clock's thread: the first answer wins,
// so a body that throws after handing the reply on is not answered twice.
void run_apply_transformation(const host::CommandCall &call, host::CommandReply reply,
                              const CommandServices &services) noexcept {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  host::CommandReply once = [answered, reply](Answer answer) {
    if (!answered->exchange(true))
      send(CommandId::apply_transformation, reply, std::move(answer));
  };
  Answer failure = guarded(CommandId::apply_transformation, [&]() -> Answer {
    ai::apply_transformation_command(services.ai, call.args, once);
    return nlohmann::json(nullptr);
  });
  if (!failure)
    once(std::move(failure));
}

} // namespace

std::optional<CommandId> match_command(std::string_view name) noexcept {
  // The length picks a handful of candidates; each comparison is then of fixed size.
  switch (name.size()) {
  case 11:
    if (name == "get_history"sv)
      return CommandId::get_history;
    if (name == "stream_chat"sv)
      return CommandId::stream_chat;
    break;
  case 12:
    if (name == "get_settings"sv)
      return CommandId::get_settings;
    break;
  case 13:
    if (name == "clear_history"sv)
      return CommandId::clear_history;
    if (name == "get_caret_pos"sv)
      return CommandId::get_caret_pos;
    if (name == "save_settings"sv)
      return CommandId::save_settings;
    break;
  case 14:
    if (name == "stop_dictation"sv)
      return CommandId::stop_dictation;
    if (name == "transform_text"sv)
      return CommandId::transform_text;
    break;
  case 15:
    if (name == "get_result_text"sv)
      return CommandId::get_result_text;
    if (name == "get_token_usage"sv)
      return CommandId::get_token_usage;
    if (name == "stop_web_speech"sv)
      return CommandId::stop_web_speech;
    if (name == "toggle_tovk_bar"sv)
      return CommandId::toggle_tovk_bar;
    break;
  case 16:
    if (name == "clear_web_speech"sv)
      return CommandId::clear_web_speech;
    if (name == "get_result_input"sv)
      return CommandId::get_result_input;
    if (name == "open_voice_input"sv)
      return CommandId::open_voice_input;
    if (name == "start_web_speech"sv)
      return CommandId::start_web_speech;
    if (name == "transcribe_audio"sv)
      return CommandId::transcribe_audio;
    break;
  case 17:
    if (name == "commit_voice_text"sv)
      return CommandId::commit_voice_text;
    if (name == "get_captured_text"sv)
      return CommandId::get_captured_text;
    break;
  case 18:
    if (name == "cancel_voice_input"sv)
      return CommandId::cancel_voice_input;
    if (name == "get_captured_image"sv)
      return CommandId::get_captured_image;
    if (name == "get_result_payload"sv)
      return CommandId::get_result_payload;
    if (name == "report_token_usage"sv)
      return CommandId::report_token_usage;
    break;
  case 19:
    if (name == "close_result_window"sv)
      return CommandId::close_result_window;
    if (name == "delete_history_item"sv)
      return CommandId::delete_history_item;
    if (name == "get_default_prompts"sv)
      return CommandId::get_default_prompts;
    if (name == "hide_phonetic_popup"sv)
      return CommandId::hide_phonetic_popup;
    if (name == "open_main_dashboard"sv)
      return CommandId::open_main_dashboard;
    if (name == "show_phonetic_popup"sv)
      return CommandId::show_phonetic_popup;
    if (name == "translate_to_bangla"sv)
      return CommandId::translate_to_bangla;
    break;
  case 20:
    if (name == "apply_transformation"sv)
      return CommandId::apply_transformation;
    if (name == "inject_phonetic_text"sv)
      return CommandId::inject_phonetic_text;
    if (name == "stop_global_phonetic"sv)
      return CommandId::stop_global_phonetic;
    break;
  case 21:
    if (name == "ask_followup_question"sv)
      return CommandId::ask_followup_question;
    if (name == "close_contextual_menu"sv)
      return CommandId::close_contextual_menu;
    if (name == "dictation_append_text"sv)
      return CommandId::dictation_append_text;
    if (name == "open_selection_window"sv)
      return CommandId::open_selection_window;
    if (name == "start_global_phonetic"sv)
      return CommandId::start_global_phonetic;
    break;
  case 22:
    if (name == "close_selection_window"sv)
      return CommandId::close_selection_window;
    if (name == "open_contextual_ask_ai"sv)
      return CommandId::open_contextual_ask_ai;
    if (name == "set_phonetic_candidate"sv)
      return CommandId::set_phonetic_candidate;
    if (name == "set_web_speech_running"sv)
      return CommandId::set_web_speech_running;
    break;
  case 23:
    if (name == "execute_contextual_mode"sv)
      return CommandId::execute_contextual_mode;
    if (name == "translate_voice_preview"sv)
      return CommandId::translate_voice_preview;
    break;
  case 24:
    if (name == "start_floating_dictation"sv)
      return CommandId::start_floating_dictation;
    break;
  case 25:
    if (name == "capture_region_and_ask_ai"sv)
      return CommandId::capture_region_and_ask_ai;
    break;
  case 28:
    if (name == "ask_result_followup_question"sv)
      return CommandId::ask_result_followup_question;
    break;
  case 31:
    if (name == "get_bangla_phonetic_suggestions"sv)
      return CommandId::get_bangla_phonetic_suggestions;
    break;
  case 34:
    if (name == "remember_bangla_phonetic_selection"sv)
      return CommandId::remember_bangla_phonetic_selection;
    break;
  case 35:
    if (name == "execute_contextual_mode_with_result"sv)
      return CommandId::execute_contextual_mode_with_result;
    break;
  default:
    break;
  }
  return std::nullopt;
}

std::string_view command_name(CommandId id) noexcept {
  return kCommandNames[static_cast<std::size_t>(id)];
}

bool is_spawned_command(CommandId id) noexcept {
  switch (id) {
  case CommandId::stream_chat:
  case CommandId::transform_text:
  case CommandId::transcribe_audio:
  case CommandId::translate_to_bangla:
  case CommandId::apply_transformation:
  case CommandId::inject_phonetic_text:
  case CommandId::ask_followup_question:
  case CommandId::execute_contextual_mode:
  case CommandId::translate_voice_preview:
  case CommandId::start_floating_dictation:
  case CommandId::capture_region_and_ask_ai:
  case CommandId::ask_result_followup_question:
  case CommandId::execute_contextual_mode_with_result:
    return true;
  default:
    return false;
  }
}

bool has_command_body(CommandId id) noexcept {
  switch (id) {
  // Pending: their bodies come with the settings save, phonetic typing, dictation, the
  // speech bridge, transcription and the phonetic popup. Until then they are answered as
  // not found.
  case CommandId::save_settings:
  case CommandId::get_caret_pos:
  case CommandId::stop_dictation:
  case CommandId::stop_web_speech:
  case CommandId::transcribe_audio:
  case CommandId::start_web_speech:
  case CommandId::clear_web_speech:
  case CommandId::commit_voice_text:
  case CommandId::show_phonetic_popup:
  case CommandId::hide_phonetic_popup:
  case CommandId::stop_global_phonetic:
  case CommandId::inject_phonetic_text:
  case CommandId::start_global_phonetic:
  case CommandId::dictation_append_text:
  case CommandId::set_phonetic_candidate:
  case CommandId::set_web_speech_running:
  case CommandId::translate_voice_preview:
  case CommandId::start_floating_dictation:
  case CommandId::get_bangla_phonetic_suggestions:
  case CommandId::remember_bangla_phonetic_selection:
    return false;
  default:
    return true;
  }
}

std::string command_not_found(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

bool dispatch_command(host::CommandCall &call, host::CommandReply &reply,
                      const CommandServices &services) {
  const auto id = match_command(call.command);
  if (!id || !has_command_body(*id))
    return false;
  if (!is_spawned_command(*id)) {
    send(*id, reply, guarded(*id, [&] { return run_inline(*id, call, services); }));
    return true;
  }
  // The loop thread only matches and spawns; the task reads the arguments.
  rt::spawn([id = *id, call = std::move(call), reply = std::move(reply), &services] {
    if (id == CommandId::apply_transformation) {
      run_apply_transformation(call, reply, services);
      return;
    }
    send(id, reply, guarded(id, [&] { return run_spawned(id, call, services); }));
  });
  return true;
}

void answer_command(host::CommandCall call, host::CommandReply reply,
                    const CommandServices &services) {
  if (!dispatch_command(call, reply, services))
    reply(std::unexpected(command_not_found(call.command)));
}

} // namespace tovk
