#include "voice/commit.h"

#include <fmt/format.h>

#include "ai/transform.h"
#include "state/settings.h"
#include "support/json_read.h"
#include "support/store.h"
#include "support/text.h"

namespace tovk::voice {

namespace {

// Delivers to the target; the first failure is the error.
std::expected<void, std::string> deliver(VoiceServices &app, const VoiceDelivery &delivery,
                                         const VoiceTarget &target, std::uint64_t id,
                                         std::string_view text, std::string_view language) {
  if (const auto *front = std::get_if<ForegroundApp>(&target)) {
    // The target exited and another program got its window id: never paste into that one.
    const bool same_process = !front->pid || !delivery.window_process ||
                              delivery.window_process(front->hwnd) == front->pid;
    auto pasted =
        !same_process    ? std::expected<void, std::string>(
                            std::unexpected(std::string(host::kTargetGoneError)))
        : delivery.paste ? delivery.paste(front->hwnd)
                         : std::expected<void, std::string>(std::unexpected(std::string(NO_PASTE)));
    (void)close_voice_window(app);
    return pasted;
  }
  const auto &window = std::get<AppWindow>(target);
  if (auto closed = close_voice_window(app); !closed)
    return closed;
  if (!app.windows.exists(window.label))
    return std::unexpected(fmt::format("The target window '{}' is unavailable.", window.label));
  if (auto shown = app.windows.show(window.label); !shown)
    return shown;
  if (auto sent =
          app.events.broadcast(VOICE_TEXT_SELECTED_EVENT,
                               voice_text_selected_json(id, window.target_id, text, language));
      !sent)
    return sent;
  return app.windows.focus(window.label);
}

} // namespace

std::string voice_text_selected_json(std::uint64_t id, std::string_view target_id,
                                     std::string_view text, std::string_view language) {
  nlohmann::ordered_json out;
  out["sessionId"] = id;
  out["targetId"] = target_id;
  out["text"] = text;
  out["language"] = language;
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<void, std::string> commit_voice_text(VoiceServices &app,
                                                   const VoiceDelivery &delivery, std::uint64_t id,
                                                   std::string_view text,
                                                   std::string_view language) {
  if (language != "bangla" && language != "english")
    return std::unexpected(std::string(CHOOSE_LANGUAGE));
  auto normalized = normalize_voice_text(text, COMMIT_MAX_CHARS);
  if (!normalized)
    return std::unexpected(normalized.error());
  // A paste of whatever the clipboard held before would put the wrong text in the
  // user's document: a failed write ends the commit, session kept.
  if (!delivery.clipboard)
    return std::unexpected(std::string(NO_CLIPBOARD));
  if (auto written = delivery.clipboard->write_text(*normalized); !written)
    return written;
  auto target = app.sessions.target(id);
  if (!target)
    return std::unexpected(target.error());
  auto delivered = deliver(app, delivery, *target, id, *normalized, language);
  if (delivered) {
    app.sessions.clear(id);
    return {};
  }
  if (app.windows.exists(VOICE_WINDOW)) {
    (void)app.windows.show(VOICE_WINDOW);
    (void)app.windows.focus(VOICE_WINDOW);
  }
  return delivered;
}

std::expected<std::string, std::string> translate_voice_preview(std::string_view settings_store,
                                                                const ai::AiEndpoint &endpoint,
                                                                std::string_view text,
                                                                std::string_view source_lang) {
  auto normalized = normalize_voice_text(text, PREVIEW_MAX_CHARS);
  if (!normalized)
    return std::unexpected(normalized.error());
  auto store = store::open_store(settings_store);
  if (!store)
    return std::unexpected(store.error());
  const std::string key = read_api_key(**store);
  if (source_lang == "english") {
    auto bangla = ai::translate_english_to_bangla(*normalized, key, endpoint);
    if (!bangla)
      return std::unexpected(bangla.error());
    return std::move(bangla->content);
  }
  if (text::trim(key).empty())
    return std::unexpected(std::string(ENGLISH_PREVIEW_NEEDS_KEY));
  auto english = ai::request_chat_completion(
      {*normalized, std::string(BANGLA_TO_ENGLISH_PROMPT), key, std::nullopt}, endpoint);
  if (!english)
    return std::unexpected(english.error());
  return std::move(english->content);
}

} // namespace tovk::voice
