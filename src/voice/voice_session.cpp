#include "voice/voice_session.h"

#include <fmt/format.h>

#include "base/utf8.h"
#include "state/settings.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/store.h"
#include "support/text.h"

namespace tovk::voice {

namespace {

constexpr std::string_view kTarget = "tovk_lib::voice";
constexpr std::string_view kMainWindow = host::windows::MAIN;

} // namespace

// ---- The slot ----------------------------------------------------------------------

std::pair<std::uint64_t, bool> VoiceSessions::keep_or_begin(VoiceTarget target, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (session_)
    return {session_->id, false};
  session_ = VoiceSession{std::move(target), id};
  return {id, true};
}

std::expected<VoiceTarget, std::string> VoiceSessions::target(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  if (!session_)
    return std::unexpected(std::string(NO_ACTIVE_SESSION));
  if (session_->id != id)
    return std::unexpected(std::string(STALE_SESSION));
  return session_->target;
}

std::expected<VoiceTarget, std::string> VoiceSessions::take(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (!session_)
    return std::unexpected(std::string(NO_ACTIVE_SESSION));
  if (session_->id != id)
    return std::unexpected(std::string(STALE_SESSION));
  VoiceTarget target = std::move(session_->target);
  session_.reset();
  return target;
}

void VoiceSessions::clear(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  if (session_ && session_->id == id)
    session_.reset();
}

std::optional<VoiceSession> VoiceSessions::take_any() {
  std::lock_guard lock(mutex_);
  std::optional<VoiceSession> out = std::move(session_);
  session_.reset();
  return out;
}

std::optional<VoiceSession> VoiceSessions::active() const {
  std::lock_guard lock(mutex_);
  return session_;
}

VoiceSessions &voice_sessions() {
  static VoiceSessions sessions;
  return sessions;
}

// ---- Opening and closing -------------------------------------------------------------

std::string_view voice_target_label(const VoiceTarget &target) {
  if (std::holds_alternative<ForegroundApp>(target))
    return "current app";
  return std::get<AppWindow>(target).label == host::windows::QUICK_ASK ? "Quick Ask" : "Tovra";
}

std::string voice_session_start_json(std::uint64_t id, const VoiceTarget &target) {
  // Keys in this order, so written by hand rather than through a sorted object.
  return fmt::format("{{\"sessionId\":{},\"targetLabel\":{}}}", id,
                     nlohmann::json(std::string(voice_target_label(target))).dump());
}

std::expected<std::uint64_t, std::string> open_voice_session(VoiceServices &app,
                                                             VoiceTarget target) {
  if (!app.windows.exists(VOICE_WINDOW))
    return std::unexpected(std::string(NO_VOICE_WINDOW));
  for (auto step : {&host::WindowHost::center, &host::WindowHost::show,
                    &host::WindowHost::unminimize, &host::WindowHost::focus})
    if (auto done = (app.windows.*step)(VOICE_WINDOW); !done)
      return std::unexpected(done.error());
  if (app.windows.exists(kMainWindow))
    (void)app.windows.minimize(kMainWindow);

  const std::uint64_t number = app.sessions.take_number();
  const std::string payload = voice_session_start_json(number, target);
  const auto [active, began] = app.sessions.keep_or_begin(std::move(target), number);
  if (!began)
    return active;

  host::EventEmitter *events = &app.events;
  VoiceSessions *sessions = &app.sessions;
  app.clock
      .run_after(VOICE_ANNOUNCE_DELAY,
                 [events, sessions, number, payload] {
                   // Ended meanwhile (the window closed, cancelled): nothing may start
                   // listening for it.
                   const std::optional<VoiceSession> now = sessions->active();
                   if (!now || now->id != number)
                     return;
                   if (auto sent = events->broadcast(VOICE_SESSION_START_EVENT, payload); !sent)
                     TOVK_LOG_ERROR(kTarget,
                                    "Could not start voice session in the preview window: {}",
                                    sent.error());
                 })
      .detach();
  return active;
}

void return_floating_bar(VoiceServices &app) {
  if (!app.bring_bar_home)
    return;
  auto store = store::open_store(app.settings_store);
  if (!store)
    return;
  if (read_stored_settings(**store).show_tovk_bar)
    app.bring_bar_home();
}

std::expected<void, std::string> close_voice_window(VoiceServices &app) {
  if (app.windows.exists(VOICE_WINDOW))
    if (auto hidden = app.windows.hide(VOICE_WINDOW); !hidden)
      return hidden;
  return_floating_bar(app);
  return {};
}

std::expected<void, std::string> show_window_by_label(host::WindowHost &windows,
                                                      std::string_view label) {
  if (!windows.exists(label))
    return std::unexpected(fmt::format("The target window '{}' is unavailable.", label));
  for (auto step :
       {&host::WindowHost::show, &host::WindowHost::unminimize, &host::WindowHost::focus})
    if (auto done = (windows.*step)(label); !done)
      return done;
  return {};
}

std::expected<void, std::string> cancel_active_voice_session(VoiceServices &app) {
  const std::optional<VoiceSession> taken = app.sessions.take_any();
  if (auto closed = close_voice_window(app); !closed)
    return closed;
  if (taken)
    if (const auto *window = std::get_if<AppWindow>(&taken->target))
      return show_window_by_label(app.windows, window->label);
  return {};
}

std::expected<std::string, std::string> normalize_voice_text(std::string_view text,
                                                             std::size_t limit) {
  const std::string_view kept = utf8::take_scalars(text::trim(text), limit);
  if (kept.empty())
    return std::unexpected(std::string(NO_VOICE_TEXT));
  return std::string(kept);
}

// ---- Commands ------------------------------------------------------------------------

std::expected<std::uint64_t, std::string>
open_voice_input(VoiceServices &app, const std::string &window, std::string_view id) {
  if (window == VOICE_WINDOW || !app.windows.exists(window))
    return std::unexpected(std::string(NOT_FROM_APP_WINDOW));
  const std::string_view target_id = utf8::take_scalars(text::trim(id), TARGET_ID_MAX_CHARS);
  if (target_id.empty())
    return std::unexpected(std::string(TARGET_INPUT_MISSING));
  return open_voice_session(app, AppWindow{window, std::string(target_id)});
}

std::expected<void, std::string> cancel_voice_input(VoiceServices &app, std::uint64_t id) {
  auto target = app.sessions.take(id);
  if (!target)
    return std::unexpected(target.error());
  if (auto closed = close_voice_window(app); !closed)
    return std::unexpected(closed.error());
  if (const auto *window = std::get_if<AppWindow>(&*target))
    if (auto shown = show_window_by_label(app.windows, window->label); !shown)
      return std::unexpected(shown.error());
  return {};
}

} // namespace tovk::voice
