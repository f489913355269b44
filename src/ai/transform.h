#pragma once
// Transforms: one mode's system prompt and the user's text sent to the AI service,
// answered as a TransformResult (with a humanize report for the humanize mode); the
// English-to-Bangla translation; and the paste of a chosen text. Each takes its parsed
// arguments and an AiServices.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/chat.h"
#include "ai/prompts.h"
#include "host/clipboard.h"
#include "host/desktop.h"
#include "host/event_emitter.h"
#include "host/ipc.h"
#include "host/monitors.h"
#include "host/notifier.h"
#include "host/screen_capture.h"
#include "host/synthetic_keyboard.h"
#include "host/window_host.h"
#include "host/window_labels.h"
#include "state/records.h"
#include "state/settings.h"
#include "state/writing_press.h"
#include "support/json_read.h"
#include "support/runtime.h"
#include "support/store.h"

namespace tovk::ai {

inline constexpr std::string_view ENGINE_USED = "groq";
inline constexpr std::string_view MAIN_WINDOW = host::windows::MAIN;
// How long "Use result" waits after hiding the main window, so that the application
// behind it has the focus again when the paste arrives.
inline constexpr std::chrono::milliseconds APPLY_PASTE_DELAY{300};

// Error texts of transforms and translations.
inline constexpr std::string_view INPUT_TEXT_EMPTY =
    "Input text is empty. Please provide some text to transform.";
inline constexpr std::string_view NO_INPUT_TEXT = "No input text provided to transform.";
inline constexpr std::string_view NO_API_KEY = "No API key provided for Groq.";
inline constexpr std::string_view TRANSLATION_NEEDS_KEY =
    "Add a Groq API key in Settings to enable live Bangla translation.";
inline constexpr std::string_view NO_SPEECH_TO_TRANSLATE =
    "There is no English speech to translate yet.";
inline constexpr std::string_view NO_TEXT_TO_TRANSLATE = "No text to translate.";
inline constexpr std::string_view NO_CLIPBOARD = "The clipboard is not available.";
inline constexpr std::string_view NO_SYNTHETIC_KEYBOARD =
    "Synthetic keyboard input is not available.";

inline constexpr std::string_view NO_PASTE_KEY =
    "Nothing was pasted: this terminal has no key that pastes the clipboard. The text is on "
    "the clipboard.";
inline constexpr std::string_view NOT_PASTED_TITLE = "TOVK: not pasted";

inline constexpr std::string_view NO_DESKTOP = "The windows of other programs cannot be reached.";
inline constexpr std::string_view NO_SCREEN_CAPTURE = "Screen capture is not available.";

using TaskRunner = std::function<void(std::function<void()>)>;

class CaptureGate;

// What the AI commands need of the program; tests fill in fakes. Without a clipboard, a
// keyboard factory, a desktop or a screen capture the features that need them fail with a
// clear error; without windows nothing is shown; without an emitter events go nowhere;
// without a notifier nothing is announced.
struct AiServices {
  AiEndpoint endpoint{};
  std::string store_name{SETTINGS_STORE};
  // The writing shortcut's press and its result: the program's own, a test's own. The
  // result window, the contextual modes, the region question, the follow-up question and
  // the reader commands need it set.
  WritingPress *press = nullptr;
  host::EventEmitter *events = nullptr;
  host::Clipboard *clipboard = nullptr;
  // The program's captures, which its end stops; none: nothing stops them.
  CaptureGate *captures = nullptr;
  host::SyntheticKeyboardFactory keyboard{};
  host::WindowHost *windows = nullptr;
  host::Desktop *desktop = nullptr;
  host::Monitors *monitors = nullptr;
  host::ScreenCapture *screens = nullptr;
  host::Notifier *notifier = nullptr;
  rt::Clock *clock = nullptr; // none: the runtime's real clock
  // Where background work runs; none: the runtime's pools (tests run it in place).
  TaskRunner spawn{};
  TaskRunner spawn_blocking{};

  rt::Clock &time() const { return clock != nullptr ? *clock : rt::real_clock(); }
  void notify(std::string_view title, std::string_view body) const {
    if (notifier != nullptr)
      notifier->notify(title, body);
  }
};

// One transform's input.
struct TransformRequest {
  std::string input_text; // as the user gave it
  std::string api_key;    // as read from the settings
  TransformMode mode = TransformMode::polish;
  std::string prompt_style;
  CustomPrompts custom_prompts;
};

// The argument "payload" of `transform_text`.
struct TransformPayload {
  std::string input_text; // "inputText"
  TransformMode mode = TransformMode::polish;
  bool operator==(const TransformPayload &) const = default;
};

// An object {"inputText", "mode"} or an array of the two; errors as the record readers
// give them ("missing field `mode`", "invalid length 1, expected struct TransformPayload
// with 2 elements", ...). Pure.
json::Read<TransformPayload> transform_payload_from_value(const json::Value &v);

// Runs one transform. Errors: NO_INPUT_TEXT, NO_API_KEY (nothing sent), "Groq call failed:
// {}" with the completion's text. Blocks for the request; any thread.
std::expected<TransformResult, std::string> transform_with_ai(const TransformRequest &request,
                                                              const AiEndpoint &endpoint = {});

// Translates English text to Bangla. Errors: TRANSLATION_NEEDS_KEY (checked first),
// NO_SPEECH_TO_TRANSLATE, else the completion's text unchanged. Blocks; any thread.
std::expected<CompletionResult, std::string>
translate_english_to_bangla(std::string_view text, std::string_view api_key,
                            const AiEndpoint &endpoint = {});

// The contextual commands' mode: the nine writing actions by exact name; anything else
// ("chat", "prompt_engineer", "Polish") is prompt_engineer. Pure.
TransformMode contextual_mode_from_name(std::string_view name);

// ---- Commands (spawned on the async runtime) ---------------------------------------------

// Runs the transform with the stored settings, adds the result to the history and its
// tokens to this run's token count. Errors: INPUT_TEXT_EMPTY (before the store is opened), the
// store's text, transform_with_ai's texts (then nothing is recorded).
std::expected<TransformResult, std::string> transform_text(const AiServices &services,
                                                           const TransformPayload &payload);

// The Bangla translation of the trimmed text. Errors: NO_TEXT_TO_TRANSLATE, the store's
// text, translate_english_to_bangla's texts. Records nothing.
std::expected<std::string, std::string> translate_to_bangla(const AiServices &services,
                                                            std::string_view text);

using ApplyDone = std::function<void(std::expected<void, std::string>)>;

// Puts `text` on the clipboard, hides "main" (a failure is only logged), waits
// APPLY_PASTE_DELAY on the services' clock without holding a thread, then sends the paste
// key of whatever window is in front with no pauses: Control press, V click, Control
// release, or a terminal's own key; to a terminal without one nothing is sent, `done` gets
// NO_PASTE_KEY and the user is notified. `done` gets the first failure (clipboard write,
// keyboard, a key press, the V click, a release), else success; it runs exactly once, on
// the clock's thread or, for a failure before the wait, on the calling thread.
void apply_transformation(const AiServices &services, std::string text, ApplyDone done);

} // namespace tovk::ai
