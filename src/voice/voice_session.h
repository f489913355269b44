#pragma once
// Voice sessions: where the chosen voice text must go, the one active session and its
// number, the voice window's opening and closing, and the two voice-window commands.
// A session's number ties every later request of the voice window to it.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "host/desktop.h"
#include "host/event_emitter.h"
#include "host/monitors.h"
#include "host/window_host.h"
#include "host/window_labels.h"
#include "support/runtime.h"

namespace tovk::voice {

inline constexpr std::string_view VOICE_WINDOW = host::windows::VOICE_INPUT;
inline constexpr std::string_view VOICE_SESSION_START_EVENT = "voice-session-start";
// The screen starts listening this long after the window was shown.
inline constexpr std::chrono::milliseconds VOICE_ANNOUNCE_DELAY{90};
inline constexpr std::size_t TARGET_ID_MAX_CHARS = 80;

inline constexpr std::string_view NO_VOICE_WINDOW = "The bilingual voice window is unavailable.";
inline constexpr std::string_view NO_ACTIVE_SESSION = "There is no active voice session.";
inline constexpr std::string_view STALE_SESSION =
    "This voice preview is no longer the active session.";
inline constexpr std::string_view NO_VOICE_TEXT = "There is no voice text to use yet.";
inline constexpr std::string_view NOT_FROM_APP_WINDOW =
    "Voice input must be opened from an active Tovra window.";
inline constexpr std::string_view TARGET_INPUT_MISSING = "The target input is missing.";
inline constexpr std::string_view VOICE_WINDOW_CLOSED =
    "The voice window was closed before listening began.";

// The application window that was in front when the session was asked for, and its
// process then, when the window said (checked before a paste: its id may be reused).
struct ForegroundApp {
  host::NativeWindow hwnd = 0;
  std::optional<long> pid;
  bool operator==(const ForegroundApp &) const = default;
};
// A text input inside one of the program's windows.
struct AppWindow {
  std::string label;
  std::string target_id; // 1 to 80 characters, trimmed
  bool operator==(const AppWindow &) const = default;
};
using VoiceTarget = std::variant<ForegroundApp, AppWindow>;

struct VoiceSession {
  VoiceTarget target;
  std::uint64_t id = 0;
  bool operator==(const VoiceSession &) const = default;
};

// The active session (at most one) and the number counter. Numbers start at 1 and are
// never reused. The lock is held only to look at or change the slot. Thread-safe.
class VoiceSessions {
public:
  // Takes the next number (also when it ends up unused).
  std::uint64_t take_number() { return next_id_.fetch_add(1); }

  // Begins a session with `target` and `id` unless one is active, which is kept.
  // Gives the active session's number and whether it is the new one.
  std::pair<std::uint64_t, bool> keep_or_begin(VoiceTarget target, std::uint64_t id);

  // A copy of the target of session `id`. Errors NO_ACTIVE_SESSION, STALE_SESSION.
  std::expected<VoiceTarget, std::string> target(std::uint64_t id) const;
  // The same, emptying the slot; the slot is unchanged on error.
  std::expected<VoiceTarget, std::string> take(std::uint64_t id);
  // Empties the slot when it holds session `id`.
  void clear(std::uint64_t id);
  // Takes whatever session is active.
  std::optional<VoiceSession> take_any();
  std::optional<VoiceSession> active() const;

private:
  mutable std::mutex mutex_;
  std::optional<VoiceSession> session_;
  std::atomic<std::uint64_t> next_id_{1};
};

// The process-wide sessions.
VoiceSessions &voice_sessions();

// What voice sessions need of the program. The referenced objects outlive every call and
// every announcement still pending.
struct VoiceServices {
  host::WindowHost &windows;
  host::Monitors &monitors;
  host::EventEmitter &events;
  rt::Clock &clock;
  VoiceSessions &sessions;
  std::string settings_store = "settings.json";
  // Brings the floating bar home, shown and focused; unset: there is no bar. Loop thread.
  std::function<void()> bring_bar_home{};
};

// "current app", "Quick Ask" or "Tovra".
std::string_view voice_target_label(const VoiceTarget &target);
// {"sessionId":N,"targetLabel":"..."}
std::string voice_session_start_json(std::uint64_t id, const VoiceTarget &target);

// Centres, shows, unminimises and focuses the voice window (the first failure is the
// error, and no number is taken), minimises "main", then begins a session or keeps the
// active one; gives the active session's number. A new session is announced to every
// window VOICE_ANNOUNCE_DELAY later (a failure is logged), unless it has ended by then.
// Any thread; takes the session lock only around the slot.
std::expected<std::uint64_t, std::string> open_voice_session(VoiceServices &app,
                                                             VoiceTarget target);

// When `show_tovk_bar` is stored as true, moves the floating bar to its home position and
// shows, unminimises and focuses it (failures ignored).
void return_floating_bar(VoiceServices &app);

// Hides the voice window (its failure is the error); then return_floating_bar.
std::expected<void, std::string> close_voice_window(VoiceServices &app);

// Shows, unminimises and focuses a window of the program. Error "The target window '{}'
// is unavailable." for an unknown label, else the first failing operation's text.
std::expected<void, std::string> show_window_by_label(host::WindowHost &windows,
                                                      std::string_view label);

// Ends whatever session is active, closes the voice window and shows the session's
// window target again. For the voice window's close request.
std::expected<void, std::string> cancel_active_voice_session(VoiceServices &app);

// Trims Unicode white space and keeps at most `limit` characters (scalar values).
// Error NO_VOICE_TEXT when nothing is left.
std::expected<std::string, std::string> normalize_voice_text(std::string_view text,
                                                             std::size_t limit);

// Opens a voice session for the input `id` (trimmed, at most TARGET_ID_MAX_CHARS) of the
// program's window `window`: the session number. Errors: NOT_FROM_APP_WINDOW (the voice
// window or no such window), TARGET_INPUT_MISSING, open_voice_session's.
std::expected<std::uint64_t, std::string>
open_voice_input(VoiceServices &app, const std::string &window, std::string_view id);
// Ends session `id`, closes the voice window and shows the session's window target again.
std::expected<void, std::string> cancel_voice_input(VoiceServices &app, std::uint64_t id);

} // namespace tovk::voice
