#pragma once
// Audio transcription by the AI service's speech-to-text endpoint, the floating bar's
// dictation (which opens a voice session for the application in front), and the
// dictation-session slot behind the dictation screen's append and stop.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/chat.h"
#include "host/clipboard.h"
#include "host/desktop.h"
#include "voice/commit.h"
#include "voice/voice_session.h"

namespace tovk::voice {

inline constexpr std::string_view TRANSCRIPTIONS_PATH = "/openai/v1/audio/transcriptions";
inline constexpr std::string_view TRANSCRIPTION_MODEL = "whisper-large-v3";
inline constexpr std::size_t MIN_CLIP_BYTES = 1000;
inline constexpr std::string_view DICTATION_WINDOW = host::windows::DICTATION_HUD;
// Sent to the dictation window when the user closes it: its page ends the session it
// records. No payload.
inline constexpr std::string_view DICTATION_SESSION_STOP_EVENT = "dictation-session-stop";
// The bar is hidden first, so that the application behind it has the focus again.
inline constexpr std::chrono::milliseconds FLOATING_DICTATION_DELAY{180};
// Until then, every POLL, it waits for an application's window to be in front again.
inline constexpr std::chrono::milliseconds FLOATING_DICTATION_POLL{30};
inline constexpr std::chrono::milliseconds FLOATING_DICTATION_LIMIT{1200};

inline constexpr std::string_view TRANSCRIPTION_NEEDS_KEY =
    "Add a Groq API key in Settings to enable voice transcription.";
inline constexpr std::string_view CLIP_TOO_SHORT = "Audio clip is too short to transcribe.";
inline constexpr std::string_view NO_SPEECH = "No speech detected in the audio clip.";
inline constexpr std::string_view NO_TARGET_APP =
    "Tovra could not identify the app that should receive the voice text.";
inline constexpr std::string_view NO_DICTATION = "No active dictation session.";
inline constexpr std::string_view OLD_DICTATION =
    "This dictation chunk belongs to an older session.";

struct DictationSession {
  std::uint64_t id = 0;
  host::NativeWindow hwnd = 0; // the application that receives the text
  bool operator==(const DictationSession &) const = default;
};

// The one dictation session; its lock is held only to look at or change it. Thread-safe.
class DictationSessions {
public:
  void begin(DictationSession session);
  // The window of session `id`. Errors NO_DICTATION, OLD_DICTATION.
  std::expected<host::NativeWindow, std::string> window(std::uint64_t id) const;
  // Ends session `id`; another number changes nothing.
  void end(std::uint64_t id);
  std::optional<DictationSession> active() const;

private:
  mutable std::mutex mutex_;
  std::optional<DictationSession> session_;
};

// One transcription request's input.
struct TranscriptionRequest {
  std::string audio_base64;
  std::string language;
  std::optional<std::string> prompt; // sent only when not blank
};

// Decodes the clip and posts it with the stored key. Errors: the store's text,
// TRANSCRIPTION_NEEDS_KEY (checked first), "Failed to decode audio: {}", CLIP_TOO_SHORT,
// "Whisper API error ({status}): {body}", NO_SPEECH, the HTTP client's text. Blocks for
// the request; any thread.
std::expected<std::string, std::string> transcribe_audio(std::string_view settings_store,
                                                         const ai::AiEndpoint &endpoint,
                                                         const TranscriptionRequest &request);

using DictationDone = std::function<void(std::expected<std::uint64_t, std::string>)>;

// Hides the floating bar, waits FLOATING_DICTATION_DELAY on the services' clock (no thread
// held), and longer (up to FLOATING_DICTATION_LIMIT) while no application's window is in
// front, then opens a voice session for the window in front. A failure brings the bar back
// (when it is to be shown). `done` runs once, on the clock's thread.
void start_floating_dictation(VoiceServices &app, host::Desktop &desktop, DictationDone done);

// Puts the trimmed text and one blank on the clipboard and pastes it into dictation `id`'s
// window. Blank text does nothing. Errors NO_DICTATION, OLD_DICTATION, the clipboard's
// and the paste's texts. Blocks for the paste.
std::expected<void, std::string> dictation_append_text(DictationSessions &slot,
                                                       const VoiceDelivery &delivery,
                                                       std::uint64_t id, std::string_view text);

// Ends dictation `id`, hides the dictation window (its failure is the error) and brings
// the floating bar back.
std::expected<void, std::string> stop_dictation(VoiceServices &app, DictationSessions &slot,
                                                std::uint64_t id);

} // namespace tovk::voice
