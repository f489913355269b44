#include "ai/transform.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "ai/selection.h"
#include "humanize/humanize.h"
#include "state/history.h"
#include "state/settings.h"
#include "support/log.h"
#include "support/text.h"
#include "support/time.h"
#include "support/uuid.h"

namespace tovk::ai {
namespace {

using nlohmann::json;

constexpr std::string_view LOG_TARGET = "tovk_lib::ai";

bool blank(std::string_view s) {
  return text::trim(s).empty();
}

std::expected<std::shared_ptr<store::Store>, std::string>
open_settings(const AiServices &services) {
  return store::open_store(services.store_name);
}

} // namespace

tovk::json::Read<TransformPayload> transform_payload_from_value(const json &v) {
  TransformPayload p;
  const std::array fields = {
      tovk::json::field("inputText", p.input_text, tovk::json::read_string),
      tovk::json::field("mode", p.mode, transform_mode_from_value_ref),
  };
  if (auto r = tovk::json::read_record(v, "TransformPayload", fields); !r)
    return std::unexpected(std::move(r.error()));
  return p;
}

std::expected<TransformResult, std::string> transform_with_ai(const TransformRequest &request,
                                                              const AiEndpoint &endpoint) {
  if (blank(request.input_text))
    return std::unexpected(std::string(NO_INPUT_TEXT));
  const bool humanize_mode = request.mode == TransformMode::humanize;
  std::string system_prompt =
      system_prompt_for_mode(request.mode, request.prompt_style, request.custom_prompts);
  std::optional<std::vector<HumanizeFinding>> before;
  if (humanize_mode)
    before = humanize::scan_humanize_findings(request.input_text);
  if (blank(request.api_key))
    return std::unexpected(std::string(NO_API_KEY));

  auto completion = request_chat_completion(
      CompletionRequest{request.input_text, std::move(system_prompt), request.api_key, before},
      endpoint);
  if (!completion)
    return std::unexpected(fmt::format("Groq call failed: {}", completion.error()));

  TransformResult result;
  if (humanize_mode) {
    auto fixed = humanize::apply_humanize_fixes(completion->content);
    auto after = humanize::scan_humanize_findings(fixed.text);
    result.humanize_report = humanize::build_humanize_report(
        request.input_text, std::move(*before), std::move(after), fixed.applied_fix_count);
    result.output_text = std::move(fixed.text);
  } else {
    result.output_text = std::move(completion->content);
  }
  result.id = new_uuid_v4();
  result.input_text = request.input_text;
  result.mode = request.mode;
  result.engine_used = ENGINE_USED;
  result.style_used = request.prompt_style;
  result.timestamp = time::now_rfc3339_utc();
  result.tokens_used = completion->tokens();
  return result;
}

std::expected<CompletionResult, std::string>
translate_english_to_bangla(std::string_view text, std::string_view api_key,
                            const AiEndpoint &endpoint) {
  if (blank(api_key))
    return std::unexpected(std::string(TRANSLATION_NEEDS_KEY));
  if (blank(text))
    return std::unexpected(std::string(NO_SPEECH_TO_TRANSLATE));
  return request_chat_completion(
      CompletionRequest{std::string(text), std::string(EN_TO_BN_PROMPT), std::string(api_key), {}},
      endpoint);
}

TransformMode contextual_mode_from_name(std::string_view name) {
  static constexpr std::array kWritingActions = {
      TransformMode::polish,       TransformMode::humanize, TransformMode::formalize,
      TransformMode::informalize,  TransformMode::expand,   TransformMode::contract,
      TransformMode::translate_bn, TransformMode::explain,  TransformMode::email_writer,
  };
  for (TransformMode mode : kWritingActions)
    if (transform_mode_name(mode) == name)
      return mode;
  return TransformMode::prompt_engineer;
}

std::expected<TransformResult, std::string> transform_text(const AiServices &services,
                                                           const TransformPayload &payload) {
  if (blank(payload.input_text))
    return std::unexpected(std::string(INPUT_TEXT_EMPTY));
  auto store = open_settings(services);
  if (!store)
    return std::unexpected(std::move(store.error()));

  AppSettings settings = read_stored_settings(**store);
  TransformRequest request{payload.input_text, read_api_key(**store), payload.mode,
                           std::move(settings.prompt_style), std::move(settings.custom_prompts)};
  auto result = transform_with_ai(request, services.endpoint);
  if (!result) {
    TOVK_LOG_DEBUG(LOG_TARGET, "Transform failed: {}", result.error());
    return result;
  }
  add_history_entry(**store, *result);
  if (result->tokens_used != 0)
    add_session_tokens(result->tokens_used);
  return result;
}

std::expected<std::string, std::string> translate_to_bangla(const AiServices &services,
                                                            std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty())
    return std::unexpected(std::string(NO_TEXT_TO_TRANSLATE));
  auto store = open_settings(services);
  if (!store)
    return std::unexpected(std::move(store.error()));
  auto translated = translate_english_to_bangla(trimmed, read_api_key(**store), services.endpoint);
  if (!translated)
    return std::unexpected(std::move(translated.error()));
  return std::move(translated->content);
}

void apply_transformation(const AiServices &services, std::string text, ApplyDone done) {
  if (services.clipboard == nullptr) {
    done(std::unexpected(std::string(NO_CLIPBOARD)));
    return;
  }
  if (auto written = services.clipboard->write_text(text); !written) {
    done(std::unexpected(std::move(written.error())));
    return;
  }

  if (services.windows != nullptr && services.windows->exists(MAIN_WINDOW)) {
    if (auto hidden = services.windows->hide(MAIN_WINDOW); !hidden)
      TOVK_LOG_WARN(LOG_TARGET, "Could not hide the main window: {}", hidden.error());
  }

  if (!services.keyboard) {
    done(std::unexpected(std::string(NO_SYNTHETIC_KEYBOARD)));
    return;
  }
  auto made = services.keyboard();
  if (!made) {
    done(std::unexpected(std::move(made.error())));
    return;
  }
  std::shared_ptr<host::SyntheticKeyboard> keyboard(std::move(*made));

  rt::Clock &clock = services.clock != nullptr ? *services.clock : rt::real_clock();
  clock
      .run_after(APPLY_PASTE_DELAY,
                 [keyboard = std::move(keyboard), desktop = services.desktop,
                  notifier = services.notifier, done = std::move(done)]() mutable {
                   // Whatever is in front now gets the paste: a terminal takes its own key,
                   // or none (the text stays on the clipboard and the user is told).
                   const auto front =
                       desktop != nullptr ? desktop->foreground_window() : std::nullopt;
                   const host::PasteKeys keys =
                       front ? desktop->paste_keys(*front) : host::PasteKeys::control_v;
                   auto pasted = send_paste_keys(*keyboard, keys);
                   keyboard.reset(); // dropped before answering, as every typing operation
                   if (keys == host::PasteKeys::none && notifier != nullptr)
                     notifier->notify(NOT_PASTED_TITLE, NO_PASTE_KEY);
                   done(std::move(pasted));
                 })
      .detach();
}

} // namespace tovk::ai
