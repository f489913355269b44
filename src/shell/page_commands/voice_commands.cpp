// Commands of the voice input sessions, dictation and the hidden speech browser.
#include <utility>

#include "shell/page_commands/rows.h"
#include "speech_bridge/bridge.h"
#include "speech_bridge/launcher.h"
#include "voice/commit.h"
#include "voice/dictation.h"
#include "voice/voice_session.h"

namespace tovk::page_commands {

namespace {

using host::CommandCall;

CommandAnswer open_voice_input_body(const CommandCall &call, const CommandServices &services) {
  auto voice = services.shell.voice();
  return voice::open_voice_input_command(voice, call.args);
}

CommandAnswer cancel_voice_input_body(const CommandCall &call, const CommandServices &services) {
  auto voice = services.shell.voice();
  return voice::cancel_voice_input_command(voice, call.args);
}

// Pastes into another application: blocks for the focus change and the keys.
CommandAnswer commit_voice_text_body(const CommandCall &call, const CommandServices &services) {
  auto voice = services.shell.voice();
  return voice::commit_voice_text_command(voice, services.voice_delivery, call.args);
}

CommandAnswer translate_voice_preview_body(const CommandCall &call,
                                           const CommandServices &services) {
  return voice::translate_voice_preview_command(services.ai.store_name, services.ai.endpoint,
                                                call.args);
}

CommandAnswer transcribe_audio_body(const CommandCall &call, const CommandServices &services) {
  return voice::transcribe_audio_command(services.ai.store_name, services.ai.endpoint, call.args);
}

// Answers with the new voice session's number once the bar is out of the way.
void start_floating_dictation_body(const CommandCall &, const host::CommandReply &reply,
                                   const CommandServices &services) {
  if (services.ai.desktop == nullptr) {
    reply(std::unexpected(std::string(voice::NO_TARGET_APP)));
    return;
  }
  auto voice = services.shell.voice();
  voice::start_floating_dictation(voice, *services.ai.desktop,
                                  [reply](std::expected<std::uint64_t, std::string> opened) {
                                    if (opened)
                                      reply(host::AnswerValue(*opened));
                                    else
                                      reply(std::unexpected(std::move(opened.error())));
                                  });
}

// A slot no dictation ever begins in: what the commands see when the program has none.
voice::DictationSessions &dictation_slot(const CommandServices &services) {
  static voice::DictationSessions none;
  return services.dictation != nullptr ? *services.dictation : none;
}

CommandAnswer dictation_append_text_body(const CommandCall &call, const CommandServices &services) {
  return voice::dictation_append_text_command(dictation_slot(services), services.voice_delivery,
                                              call.args);
}

CommandAnswer stop_dictation_body(const CommandCall &call, const CommandServices &services) {
  auto voice = services.shell.voice();
  return voice::stop_dictation_command(voice, dictation_slot(services), call.args);
}

// Whether the voice window may listen for the session its page names: only while that
// session is the active one and the window is shown. Arguments the command itself
// refuses pass here.
std::expected<void, std::string> voice_window_may_listen(const CommandServices &services,
                                                         const nlohmann::json &args) {
  const auto id = args.find("sessionId");
  if (id == args.end() || !id->is_number_integer() ||
      (!id->is_number_unsigned() && id->get<std::int64_t>() < 0))
    return {};
  auto voice = services.shell.voice();
  if (auto active = voice.sessions.target(id->get<std::uint64_t>()); !active)
    return std::unexpected(active.error());
  if (!voice.windows.is_visible(voice::VOICE_WINDOW))
    return std::unexpected(std::string(voice::VOICE_WINDOW_CLOSED));
  return {};
}

// Stops any earlier browser and launches a new one: blocks for both. For the voice
// window, a start that comes after its session ended or the window was hidden (closed
// right after the shortcut) launches nothing; one that was launching meanwhile is
// stopped again. Hides after the second check stop the browser themselves.
CommandAnswer start_web_speech_body(const CommandCall &call, const CommandServices &services) {
  if (services.speech == nullptr)
    return std::unexpected(std::string(speech::NO_SPEECH_BROWSER));
  const bool voice_window = call.window_label == voice::VOICE_WINDOW;
  if (voice_window)
    if (auto may = voice_window_may_listen(services, call.args); !may)
      return std::unexpected(may.error());
  auto started = speech::start_web_speech_command(*services.speech, call.args, call.window_label);
  if (started && voice_window)
    if (auto may = voice_window_may_listen(services, call.args); !may) {
      speech::stop_web_speech_of_window(*services.speech, call.window_label);
      return std::unexpected(may.error());
    }
  return started;
}

// Waits for the browser to exit, at most twice its grace.
CommandAnswer stop_web_speech_body(const CommandCall &call, const CommandServices &services) {
  if (services.speech == nullptr)
    return host::AnswerValue(nullptr); // nothing can be running
  return speech::stop_web_speech_command(*services.speech, call.args);
}

CommandAnswer clear_web_speech_body(const CommandCall &, const CommandServices &services) {
  if (services.speech == nullptr)
    return host::AnswerValue(nullptr);
  return speech::clear_web_speech_command(services.speech->bridge);
}

CommandAnswer set_web_speech_running_body(const CommandCall &call,
                                          const CommandServices &services) {
  if (services.speech == nullptr)
    return host::AnswerValue(nullptr);
  return speech::set_web_speech_running_command(services.speech->bridge, call.args);
}

constexpr auto kInline = CommandRun::inline_on_loop;
constexpr auto kSpawned = CommandRun::spawned;

// Bodies that wait on another application, the network or a browser process run as tasks,
// so the windows keep answering meanwhile.
constexpr CommandRow kRows[] = {
    {"open_voice_input", kInline, open_voice_input_body},
    {"cancel_voice_input", kInline, cancel_voice_input_body},
    {"commit_voice_text", kSpawned, commit_voice_text_body},
    {"translate_voice_preview", kSpawned, translate_voice_preview_body},
    {"transcribe_audio", kSpawned, transcribe_audio_body},
    {"start_floating_dictation", kSpawned, start_floating_dictation_body},
    {"dictation_append_text", kSpawned, dictation_append_text_body},
    {"stop_dictation", kInline, stop_dictation_body},
    {"start_web_speech", kSpawned, start_web_speech_body},
    {"stop_web_speech", kSpawned, stop_web_speech_body},
    {"clear_web_speech", kInline, clear_web_speech_body},
    {"set_web_speech_running", kInline, set_web_speech_running_body},
};

} // namespace

std::span<const CommandRow> voice_rows() {
  return kRows;
}

} // namespace tovk::page_commands
