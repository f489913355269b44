#include "voice/dictation.h"

#include <fmt/format.h>

#include "base/os.h"

#include "host/window_labels.h"
#include "state/settings.h"
#include "support/base64.h"
#include "support/json_read.h"
#include "support/store.h"
#include "support/text.h"

namespace tovk::voice {

namespace {

constexpr std::string_view kBarWindow = host::windows::TOVK_BAR;

} // namespace

void DictationSessions::begin(DictationSession session) {
  std::lock_guard lock(mutex_);
  session_ = session;
}

std::expected<host::NativeWindow, std::string> DictationSessions::window(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  if (!session_)
    return std::unexpected(std::string(NO_DICTATION));
  if (session_->id != id)
    return std::unexpected(std::string(OLD_DICTATION));
  return session_->hwnd;
}

void DictationSessions::end(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (session_ && session_->id == id)
    session_.reset();
}

std::optional<DictationSession> DictationSessions::active() const {
  std::lock_guard lock(mutex_);
  return session_;
}

std::expected<std::string, std::string> transcribe_audio(std::string_view settings_store,
                                                         const ai::AiEndpoint &endpoint,
                                                         const TranscriptionRequest &request) {
  auto store = store::open_store(settings_store);
  if (!store)
    return std::unexpected(store.error());
  const std::string key = read_api_key(**store);
  if (text::trim(key).empty())
    return std::unexpected(std::string(TRANSCRIPTION_NEEDS_KEY));
  auto clip = base64::decode(text::trim(request.audio_base64));
  if (!clip)
    return std::unexpected(fmt::format("Failed to decode audio: {}", clip.error()));
  if (clip->size() < MIN_CLIP_BYTES)
    return std::unexpected(std::string(CLIP_TOO_SHORT));

  // The bearer header of the chat requests; the form sets its own content type.
  auto headers = ai::chat_request_headers(key);
  if (!headers)
    return std::unexpected(headers.error());
  std::erase_if(*headers, [](const ai::HttpHeader &h) { return h.name == "Content-Type"; });
  ai::HttpRequest http{
      endpoint.base_url + std::string(TRANSCRIPTIONS_PATH), std::move(*headers), {}, {}};
  http.multipart = {
      {"file", std::string(clip->begin(), clip->end()), "audio.webm", "audio/webm"},
      {"model", std::string(TRANSCRIPTION_MODEL), "", ""},
      {"language", request.language, "", ""},
      {"temperature", "0", "", ""},
      {"response_format", "text", "", ""},
  };
  if (request.prompt && !text::trim(*request.prompt).empty())
    http.multipart.push_back({"prompt", *request.prompt, "", ""});

  auto response = endpoint.http().post(http);
  if (!response)
    return std::unexpected(response.error().message);
  if (response->status < 200 || response->status > 299)
    return std::unexpected(fmt::format("Whisper API error ({}): {}",
                                       ai::http_status_text(response->status),
                                       ai::body_text(response->body)));
  const std::string transcript(text::trim(ai::body_text(response->body)));
  if (transcript.empty())
    return std::unexpected(std::string(NO_SPEECH));
  return transcript;
}

namespace {

// An application's window in front: not none, and not one of ours (the clicked bar keeps
// the keyboard until the window manager hands it back, later on a busy desktop).
bool app_in_front(host::Desktop &desktop) {
  const auto front = desktop.foreground_window();
  if (!front)
    return false;
  const auto pid = desktop.window_process(*front);
  return !pid || static_cast<unsigned long>(*pid) != os::process_id();
}

void open_for_app_in_front(VoiceServices services, host::Desktop &desktop, DictationDone done,
                           std::chrono::milliseconds waited) {
  if (!app_in_front(desktop) && waited < FLOATING_DICTATION_LIMIT) {
    services.clock
        .run_after(FLOATING_DICTATION_POLL,
                   [services, &desktop, done = std::move(done), waited]() mutable {
                     open_for_app_in_front(std::move(services), desktop, std::move(done),
                                           waited + FLOATING_DICTATION_POLL);
                   })
        .detach();
    return;
  }
  std::expected<std::uint64_t, std::string> opened = std::unexpected(std::string(NO_TARGET_APP));
  if (auto front = desktop.foreground_window())
    opened = open_voice_session(services, ForegroundApp{*front, desktop.window_process(*front)});
  // The bar was hidden for this: a failure must not leave it gone.
  if (!opened)
    return_floating_bar(services);
  done(std::move(opened));
}

} // namespace

void start_floating_dictation(VoiceServices &app, host::Desktop &desktop, DictationDone done) {
  if (app.windows.exists(kBarWindow))
    (void)app.windows.hide(kBarWindow);
  VoiceServices services = app;
  app.clock
      .run_after(FLOATING_DICTATION_DELAY,
                 [services, &desktop, done = std::move(done)]() mutable {
                   open_for_app_in_front(std::move(services), desktop, std::move(done),
                                         FLOATING_DICTATION_DELAY);
                 })
      .detach();
}

std::expected<void, std::string> dictation_append_text(DictationSessions &slot,
                                                       const VoiceDelivery &delivery,
                                                       std::uint64_t id, std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty())
    return {};
  auto window = slot.window(id);
  if (!window)
    return std::unexpected(window.error());
  if (!delivery.clipboard)
    return std::unexpected(std::string(NO_CLIPBOARD));
  if (auto written = delivery.clipboard->write_text(std::string(trimmed) + " "); !written)
    return written;
  if (!delivery.paste)
    return std::unexpected(std::string(NO_PASTE));
  return delivery.paste(*window);
}

std::expected<void, std::string> stop_dictation(VoiceServices &app, DictationSessions &slot,
                                                std::uint64_t id) {
  slot.end(id);
  if (app.windows.exists(DICTATION_WINDOW))
    if (auto hidden = app.windows.hide(DICTATION_WINDOW); !hidden)
      return hidden;
  return_floating_bar(app);
  return {};
}

} // namespace tovk::voice
