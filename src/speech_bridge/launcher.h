#pragma once
// The hidden speech browser: an installed Chrome or Edge, started in app mode on the
// bridge's speech page with a profile of its own in which the microphone is already
// allowed for the bridge's address, its window off screen at one pixel. At most one runs.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/event_emitter.h"
#include "host/processes.h"
#include "host/speech_browser.h"
#include "speech_bridge/bridge.h"

namespace tovk::speech {

inline constexpr std::string_view NO_SPEECH_BROWSER =
    "Chrome or Edge is required for Google-quality Bangla voice typing.";
inline constexpr std::string_view UNKNOWN_PATH = "unknown path";
inline constexpr std::string_view PROFILE_FOLDER = "speech-browser-profile";
inline constexpr std::string_view GRANT_LAST_MODIFIED = "13376000000000000";
// A browser asked to stop gets this long to exit, then as long again after a kill: a stop
// never waits longer than twice this.
inline constexpr std::chrono::milliseconds BROWSER_STOP_GRACE{2500};

struct SpeechBrowser {
  std::filesystem::path path;
  std::string kind; // "chrome" or "edge"
  bool operator==(const SpeechBrowser &) const = default;
};

// The first candidate whose path exists (anything whose metadata can be read).
std::optional<SpeechBrowser>
find_speech_browser(const std::vector<host::BrowserCandidate> &candidates);

// "en-US" for exactly "english", otherwise "bn-BD". Pure.
std::string_view recognition_language(std::string_view language);
// http://127.0.0.1:PORT/speech?token=TOKEN&lang=CODE. Pure.
std::string speech_page_url(std::uint16_t port, std::string_view token, std::string_view language);
// The eight arguments after the program, in launch order. Pure.
std::vector<std::string> speech_browser_args(const std::filesystem::path &profile,
                                             std::string_view url);

// Allows the microphone for http://127.0.0.1:PORT in the profile's "Default/Preferences",
// keeping everything else in it; written atomically, compact. A file that cannot be read
// or is not JSON (all of it) is moved aside to "Preferences.{UTC time}.bak" and a fresh one
// written; one that cannot be moved aside is left alone, as is a file whose path to the
// grant runs through something other than an object or null. Reports nothing.
void grant_bridge_microphone(const std::filesystem::path &profile, std::uint16_t port);

// What starting and stopping the browser needs. Everything referenced outlives the calls.
struct SpeechServices {
  SpeechBridge &bridge;
  host::EventEmitter &events;
  host::ProcessLauncher &launcher;
  std::function<std::vector<host::BrowserCandidate>()> candidates;
  // The local application-data folder of the program (the profile goes below it).
  std::function<std::expected<std::filesystem::path, std::string>()> local_data_dir;
  std::chrono::milliseconds stop_grace = BROWSER_STOP_GRACE;
};

// Stops any running browser, finds one, starts the bridge, sets the run flag, prepares the
// profile and launches the browser on a fresh token; the browser's kind. Errors
// NO_SPEECH_BROWSER, the bridge's start error, UNKNOWN_PATH, the profile folder's
// creation error, "The voice browser window could not start: {}". Blocks for the stop and
// the launch; any thread.
// `owner` is the window whose page asks (see stop_web_speech_of_window).
std::expected<std::string, std::string> start_web_speech(SpeechServices &app,
                                                         std::uint64_t session_id,
                                                         std::string_view language,
                                                         std::string_view owner = {});

// Takes the running session out and ends its browser: asked to stop, then killed, waiting
// at most twice the grace in all. Failures are ignored. Any thread.
void stop_speech_browser(SpeechServices &app);
// The same, only when no id is given or it is the running session's.
void stop_web_speech_session(SpeechServices &app, std::optional<std::uint64_t> id);

// Hiding or closing a window ends the listening it started: when the running browser was
// started by window `label`, it is taken out (its page is answered "close" from now on and
// nothing it posts is forwarded), "web-speech-update" of kind "bye" is sent for its number,
// and it is asked to stop at once and waited for on the blocking pool, so the caller never
// waits. Any thread.
void stop_web_speech_of_window(SpeechServices &app, std::string_view label);

} // namespace tovk::speech
