#include "speech_bridge/launcher.h"

#include <system_error>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/os.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/runtime.h"

namespace tovk::speech {

namespace {

constexpr std::string_view kTarget = "tovk_lib::speech_bridge";

using Json = nlohmann::ordered_json;

} // namespace

std::optional<SpeechBrowser>
find_speech_browser(const std::vector<host::BrowserCandidate> &candidates) {
  for (const host::BrowserCandidate &candidate : candidates) {
    std::error_code error;
    const auto status = std::filesystem::status(candidate.path, error);
    if (!error && std::filesystem::exists(status))
      return SpeechBrowser{candidate.path, candidate.kind};
  }
  return std::nullopt;
}

std::string_view recognition_language(std::string_view language) {
  return language == "english" ? "en-US" : "bn-BD";
}

std::string speech_page_url(std::uint16_t port, std::string_view token, std::string_view language) {
  return fmt::format("http://127.0.0.1:{}/speech?token={}&lang={}", port, token,
                     recognition_language(language));
}

std::vector<std::string> speech_browser_args(const std::filesystem::path &profile,
                                             std::string_view url) {
  return {
      "--user-data-dir=" + os::path_to_utf8(profile),
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-sync",
      "--disable-extensions",
      "--window-position=-32000,-32000",
      "--window-size=1,1",
      "--app=" + std::string(url),
  };
}

void grant_bridge_microphone(const std::filesystem::path &profile, std::uint16_t port) {
  const std::filesystem::path folder = profile / "Default";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::filesystem::path file = folder / "Preferences";

  Json doc = Json::object();
  const auto read = files::read_file_if_exists(file);
  std::optional<Json> parsed;
  if (read && *read) {
    // The browser's file is outside input too: a nesting too deep counts as broken.
    if (auto value = json::parse_bounded_json<Json>(**read))
      parsed = std::move(*value);
  }
  if (parsed) {
    doc = std::move(*parsed);
  } else if (!read || *read) {
    // The browser's own file, unreadable or broken: kept aside rather than lost. When it
    // cannot be moved it is left as it is, without the grant.
    if (!read)
      TOVK_LOG_WARN(kTarget, "{}", read.error());
    if (auto moved = files::move_aside_to_bak(file); !moved) {
      TOVK_LOG_WARN(kTarget, "{}", moved.error());
      return;
    }
  }
  // The browser wrote something we do not understand: better no grant than a broken
  // profile (the browser then asks for the microphone itself).
  Json *level = &doc;
  if (level->is_null())
    *level = Json::object();
  for (const char *key : {"profile", "content_settings", "exceptions", "media_stream_mic"}) {
    if (!level->is_object())
      return;
    Json &next = (*level)[key];
    if (next.is_null())
      next = Json::object();
    level = &next;
  }
  if (!level->is_object())
    return;
  Json grant = Json::object();
  grant["last_modified"] = GRANT_LAST_MODIFIED;
  grant["setting"] = 1;
  (*level)[fmt::format("http://127.0.0.1:{},*", port)] = std::move(grant);
  const std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (auto written = files::write_file_atomically(file, text); !written)
    TOVK_LOG_DEBUG(kTarget, "{}", written.error());
}

std::expected<std::string, std::string> start_web_speech(SpeechServices &app,
                                                         std::uint64_t session_id,
                                                         std::string_view language,
                                                         std::string_view owner) {
  stop_speech_browser(app);
  const std::optional<SpeechBrowser> browser = find_speech_browser(app.candidates());
  if (!browser)
    return std::unexpected(std::string(NO_SPEECH_BROWSER));
  auto port = app.bridge.ensure_started(app.events);
  if (!port)
    return std::unexpected(port.error());
  std::string token = new_bridge_token();
  app.bridge.set_running(true);

  auto base = app.local_data_dir();
  if (!base)
    return std::unexpected(std::string(UNKNOWN_PATH));
  const std::filesystem::path profile = *base / PROFILE_FOLDER;
  std::error_code error;
  std::filesystem::create_directories(profile, error);
  if (error)
    return std::unexpected(error.message());
  grant_bridge_microphone(profile, *port);

  const std::string url = speech_page_url(*port, token, language);
  // A browser left behind would go on listening and posting what it hears to whoever binds
  // the port next.
  auto process = app.launcher.spawn(
      {browser->path, speech_browser_args(profile, url), /*end_with_program=*/true});
  if (!process)
    return std::unexpected(
        fmt::format("The voice browser window could not start: {}", process.error()));
  // An overlapping launch's browser is let go: its token no longer matches, so its page
  // closes itself at its next poll.
  (void)app.bridge.put_session(
      {std::move(*process), std::move(token), session_id, std::string(owner), {}, false});
  TOVK_LOG_INFO(kTarget, "Web Speech bridge started (hidden) via {} on port {}", browser->kind,
                *port);
  return browser->kind;
}

void stop_web_speech_session(SpeechServices &app, std::optional<std::uint64_t> id) {
  std::optional<SpeechBridgeSession> session = app.bridge.take_session(id);
  if (!session || !session->process)
    return;
  if (auto stopped = session->process->stop(app.stop_grace); !stopped)
    TOVK_LOG_WARN(kTarget, "The voice browser did not stop: {}", stopped.error());
}

void stop_speech_browser(SpeechServices &app) {
  stop_web_speech_session(app, std::nullopt);
}

void stop_web_speech_of_window(SpeechServices &app, std::string_view label) {
  std::optional<SpeechBridgeSession> session = app.bridge.take_session_of(label);
  if (!session)
    return;
  // The page's own goodbye can no longer arrive: its token is gone.
  (void)app.events.broadcast(WEB_SPEECH_UPDATE_EVENT,
                             browser_gone_update_json(session->session_id, "bye"));
  if (!session->process)
    return;
  // Asked now, so that it stops listening even if the wait below never runs.
  (void)session->process->kill(false);
  rt::spawn_blocking([process = std::move(session->process), grace = app.stop_grace] {
    if (auto stopped = process->stop(grace); !stopped)
      TOVK_LOG_WARN(kTarget, "The voice browser did not stop: {}", stopped.error());
  });
}

} // namespace tovk::speech
