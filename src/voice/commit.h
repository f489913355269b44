#pragma once
// Putting the chosen voice text where the active voice session points (the application
// that was in front, by a synthetic paste; or a text input of one of the program's
// windows, by "voice-text-selected"), and the live translation preview between Bangla
// and English.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/chat.h"
#include "host/clipboard.h"
#include "host/desktop.h"
#include "voice/voice_session.h"

namespace tovk::voice {

inline constexpr std::string_view VOICE_TEXT_SELECTED_EVENT = "voice-text-selected";
inline constexpr std::size_t COMMIT_MAX_CHARS = 32'000;
inline constexpr std::size_t PREVIEW_MAX_CHARS = 8'000;

inline constexpr std::string_view CHOOSE_LANGUAGE = "Choose either the Bangla or English preview.";
inline constexpr std::string_view NO_CLIPBOARD = "The clipboard is not available.";
inline constexpr std::string_view NO_PASTE = "Synthetic paste is not available.";
inline constexpr std::string_view ENGLISH_PREVIEW_NEEDS_KEY =
    "Add a Groq API key in Settings to enable live English translation.";
inline constexpr std::string_view BANGLA_TO_ENGLISH_PROMPT =
    "You are a real-time Bangla-to-English interpreter. Translate the Bangla speech into "
    "faithful, natural English. Preserve names, numbers, intent, tone, and technical terms "
    "exactly. The input may be an unfinished live-speech fragment; translate only what is "
    "present and never invent missing context. Output only the English translation with no "
    "label, explanation, quotation marks, or alternatives.";

// Brings a window of another application to the front and pastes the clipboard into it;
// an error when it is gone, could not be brought in front, or a key could not be sent.
// Blocks the calling thread for its pauses.
using PasteIntoWindow = std::function<std::expected<void, std::string>(host::NativeWindow)>;

// The process that owns a window now (host::Desktop::window_process).
using WindowProcess = std::function<std::optional<long>(host::NativeWindow)>;

// What a commit needs besides the voice sessions; everything outlives the call.
struct VoiceDelivery {
  host::Clipboard *clipboard = nullptr; // none: commits fail with NO_CLIPBOARD
  PasteIntoWindow paste;
  // None: a target is known by its window id alone.
  WindowProcess window_process;
};

// {"sessionId","targetId","text","language"}
std::string voice_text_selected_json(std::uint64_t id, std::string_view target_id,
                                     std::string_view text, std::string_view language);

// Normalises the text (32,000 characters), puts it on the clipboard and delivers it to
// the target of session `id`; then ends the session. Errors: CHOOSE_LANGUAGE,
// NO_VOICE_TEXT, the clipboard's text, NO_ACTIVE_SESSION / STALE_SESSION, the paste's
// text (also host::kTargetGoneError for an application window whose id now belongs to
// another process), "The target window '{}' is unavailable.", a window operation's or
// the emitter's text. A failed delivery brings the voice window back and keeps the session. Blocks for
// the paste; the thread that delivers commands.
std::expected<void, std::string> commit_voice_text(VoiceServices &app,
                                                   const VoiceDelivery &delivery, std::uint64_t id,
                                                   std::string_view text,
                                                   std::string_view language);

// Translates up to 8,000 characters: "english" to Bangla, anything else to English, with
// the key stored in the settings. Errors: NO_VOICE_TEXT (before the key is read), the
// store's text, the key texts of each direction, the chat service's texts. Blocks for the
// request; any thread.
std::expected<std::string, std::string> translate_voice_preview(std::string_view settings_store,
                                                                const ai::AiEndpoint &endpoint,
                                                                std::string_view text,
                                                                std::string_view source_lang);

} // namespace tovk::voice
