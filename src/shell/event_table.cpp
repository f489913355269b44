#include "shell/event_table.h"

#include "ai/followup.h"
#include "global_phonetic/typing.h"
#include "shell/tray.h"
#include "shell/windows.h"
#include "speech_bridge/bridge.h"
#include "state/events.h"
#include "voice/commit.h"
#include "voice/dictation.h"
#include "voice/voice_session.h"

namespace tovk {

namespace {

constexpr EventRow kEvents[] = {
    {SETTINGS_CHANGED_EVENT, "AppSettings"},                 // write_settings_json
    {shell::NAVIGATE_EVENT, "string"},                       // the screen to show: "settings"
    {RESULT_OPENED_EVENT, "null"},                           //
    {RESULT_READY_EVENT, "ResultReadyPayload"},              // the last result's five values
    {voice::VOICE_SESSION_START_EVENT, "VoiceSessionStart"}, // voice_session_start_json
    {voice::VOICE_TEXT_SELECTED_EVENT, "VoiceTextSelected"}, // voice_text_selected_json
    {voice::DICTATION_SESSION_STOP_EVENT, "null"},           // to the dictation window closed
    {speech::WEB_SPEECH_UPDATE_EVENT, "WebSpeechUpdate"},    // web_speech_update_json
    {PHONETIC_GLOBAL_UPDATE_EVENT, "PhoneticGlobalUpdate"},  // write_phonetic_global_update_json
    {global_phonetic::PHONETIC_TYPING_STATE_EVENT, "PhoneticTypingState"}, // {"on": bool}
    {global_phonetic::PHONETIC_TYPING_NOTICE_EVENT, "string"}, // why typing goes a lesser way
    {ai::CHAT_STREAM_CHUNK_EVENT, "string"},                   // one piece of the answer
    {ai::CHAT_STREAM_DONE_EVENT, "number"},                    // the answer's tokens
    {ai::CHAT_STREAM_ERROR_EVENT, "string"},                   // the failure's text
    {shell::WINDOW_RESIZED_EVENT, "null"},                     // to the window whose size changed
};

} // namespace

std::span<const EventRow> event_rows() noexcept {
  return kEvents;
}

} // namespace tovk
