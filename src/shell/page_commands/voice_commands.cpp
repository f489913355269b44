// Commands of the voice input sessions, dictation and the hidden speech browser.
#include <utility>

#include "shell/command_row.h"
#include "shell/page_commands/rows.h"
#include "speech_bridge/bridge.h"
#include "speech_bridge/launcher.h"
#include "voice/commit.h"
#include "voice/dictation.h"
#include "voice/voice_session.h"

namespace tovk::page_commands {

namespace {

using command::answer;
using command::answer_later;
using command::arg;
using command::optional_arg;
using command::Request;

// The voice features' view of the program, made for each call.
constexpr auto voice_services = [](const Request &r) -> json::Read<voice::VoiceServices> {
  return r.services.shell.voice();
};
constexpr auto delivery =
    [](const Request &r) -> json::Read<std::reference_wrapper<const voice::VoiceDelivery>> {
  return std::cref(r.services.voice_delivery);
};
// Where the settings and the AI service are.
constexpr auto store_name = [](const Request &r) -> json::Read<std::string_view> {
  return std::string_view(r.services.ai.store_name);
};
constexpr auto endpoint =
    [](const Request &r) -> json::Read<std::reference_wrapper<const ai::AiEndpoint>> {
  return std::cref(r.services.ai.endpoint);
};
// The window in front, which dictation types into; none: NO_TARGET_APP.
constexpr auto desktop = [](const Request &r) -> json::Read<std::reference_wrapper<host::Desktop>> {
  if (r.services.ai.desktop == nullptr)
    return std::unexpected(std::string(voice::NO_TARGET_APP));
  return std::ref(*r.services.ai.desktop);
};
// The dictation screen's session slot; without one, a slot no dictation ever begins in.
constexpr auto dictation =
    [](const Request &r) -> json::Read<std::reference_wrapper<voice::DictationSessions>> {
  static voice::DictationSessions none;
  return std::ref(r.services.dictation != nullptr ? *r.services.dictation : none);
};
// The hidden speech browser's services; may be missing.
constexpr auto speech_services = [](const Request &r) -> json::Read<const CommandServices *> {
  return &r.services;
};
constexpr auto session_id = arg<"sessionId", json::read_u64>;
constexpr auto text = arg<"text", json::read_string>;
constexpr auto language = arg<"language", json::read_string>;

// The recording the page sends, as one request.
constexpr auto transcription = [](const Request &r) -> json::Read<voice::TranscriptionRequest> {
  auto audio = r.args.get("audioBase64", json::read_string);
  if (!audio)
    return std::unexpected(std::move(audio.error()));
  auto spoken = r.args.get("language", json::read_string);
  if (!spoken)
    return std::unexpected(std::move(spoken.error()));
  auto prompt = r.args.get_optional("prompt", json::read_string);
  if (!prompt)
    return std::unexpected(std::move(prompt.error()));
  return voice::TranscriptionRequest{std::move(*audio), std::move(*spoken), std::move(*prompt)};
};

// Whether the voice window may listen for session `id`: only while that session is the
// active one and the window is shown.
std::expected<void, std::string> voice_window_may_listen(const CommandServices &services,
                                                         std::uint64_t id) {
  auto voice = services.shell.voice();
  if (auto active = voice.sessions.target(id); !active)
    return std::unexpected(active.error());
  if (!voice.windows.is_visible(voice::VOICE_WINDOW))
    return std::unexpected(std::string(voice::VOICE_WINDOW_CLOSED));
  return {};
}

// Stops any earlier browser and launches a new one for the calling window: blocks for both.
// For the voice window, a start that comes after its session ended or the window was
// hidden (closed right after the shortcut) launches nothing; one that was launching
// meanwhile is stopped again. Hides after the second check stop the browser themselves.
std::expected<std::string, std::string> start_listening(const CommandServices *services,
                                                        std::string_view window, std::uint64_t id,
                                                        const std::string &language) {
  if (services->speech == nullptr)
    return std::unexpected(std::string(speech::NO_SPEECH_BROWSER));
  const bool voice_window = window == voice::VOICE_WINDOW;
  if (voice_window)
    if (auto may = voice_window_may_listen(*services, id); !may)
      return std::unexpected(may.error());
  auto started = speech::start_web_speech(*services->speech, id, language, window);
  if (started && voice_window)
    if (auto may = voice_window_may_listen(*services, id); !may) {
      speech::stop_web_speech_of_window(*services->speech, window);
      return std::unexpected(may.error());
    }
  return started;
}

// Waits for the browser to exit, at most twice its grace. Without a speech browser nothing
// can be running.
void stop_listening(const CommandServices *services, std::optional<std::uint64_t> id) {
  if (services->speech != nullptr)
    speech::stop_web_speech_session(*services->speech, id);
}

void clear_listening(const CommandServices *services) {
  if (services->speech != nullptr)
    services->speech->bridge.request_clear();
}

void set_listening(const CommandServices *services, bool running) {
  if (services->speech != nullptr)
    services->speech->bridge.set_running(running);
}

constexpr auto kInline = CommandRun::inline_on_loop;
constexpr auto kSpawned = CommandRun::spawned;

// Bodies that wait on another application, the network or a browser process run as tasks,
// so the windows keep answering meanwhile.
constexpr CommandRow kRows[] = {
    {"open_voice_input", kInline,
     answer<voice::open_voice_input, voice_services, arg<"targetWindow", json::read_string>,
            arg<"targetId", json::read_string>>},
    {"cancel_voice_input", kInline, answer<voice::cancel_voice_input, voice_services, session_id>},
    // Pastes into another application: blocks for the focus change and the keys.
    {"commit_voice_text", kSpawned,
     answer<voice::commit_voice_text, voice_services, delivery, session_id, text, language>},
    {"translate_voice_preview", kSpawned,
     answer<voice::translate_voice_preview, store_name, endpoint, text,
            arg<"sourceLang", json::read_string>>},
    {"transcribe_audio", kSpawned,
     answer<voice::transcribe_audio, store_name, endpoint, transcription>},
    // Answers with the new voice session's number once the bar is out of the way.
    {"start_floating_dictation", kSpawned,
     answer_later<voice::start_floating_dictation, voice_services, desktop>},
    {"dictation_append_text", kSpawned,
     answer<voice::dictation_append_text, dictation, delivery, session_id, text>},
    {"stop_dictation", kInline,
     answer<voice::stop_dictation, voice_services, dictation, session_id>},
    {"start_web_speech", kSpawned,
     answer<start_listening, speech_services, command::window_label, session_id, language>},
    {"stop_web_speech", kSpawned,
     answer<stop_listening, speech_services, optional_arg<"sessionId", json::read_u64>>},
    {"clear_web_speech", kInline, answer<clear_listening, speech_services>},
    {"set_web_speech_running", kInline,
     answer<set_listening, speech_services, arg<"running", json::read_bool>>},
};

} // namespace

std::span<const CommandRow> voice_rows() {
  return kRows;
}

} // namespace tovk::page_commands
