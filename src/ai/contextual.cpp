#include "ai/contextual.h"

#include <fmt/format.h>

#include "ai/result_window.h"
#include "ai/selection.h"
#include "state/history.h"
#include "state/settings.h"
#include "support/log.h"

namespace tovk::ai {
namespace {

constexpr std::string_view LOG_TARGET = "tovk_lib::ai";
constexpr std::size_t ROW_BYTES = 65;

struct Prepared {
  std::shared_ptr<store::Store> store;
  TransformRequest request;
};

std::expected<Prepared, std::string> prepare(const AiServices &services, std::string_view text,
                                             TransformMode mode) {
  auto store = store::open_store(services.store_name);
  if (!store)
    return std::unexpected(std::move(store.error()));
  store::Store &s = **store;
  AppSettings settings = read_stored_settings(s);
  TransformRequest request{std::string(text), read_api_key(s), mode,
                           std::move(settings.prompt_style), std::move(settings.custom_prompts)};
  return Prepared{std::move(*store), std::move(request)};
}

void hide_contextual_menu(const AiServices &services) {
  if (services.windows == nullptr || !services.windows->exists(CONTEXTUAL_MENU))
    return;
  if (auto hidden = services.windows->hide(CONTEXTUAL_MENU); !hidden)
    TOVK_LOG_DEBUG(LOG_TARGET, "Could not hide {}: {}", CONTEXTUAL_MENU, hidden.error());
}

std::expected<TransformResult, std::string> transform_or_notify(const AiServices &services,
                                                                const TransformRequest &request) {
  auto result = transform_with_ai(request, services.endpoint);
  if (!result)
    services.notify(ERROR_TITLE, fmt::format("Transform failed: {}", result.error()));
  return result;
}

// The answer on the clipboard, a pause for the clipboard owner, then the paste key.
std::expected<void, PasteFailure> paste_answer(const AiServices &services,
                                               std::string_view answer) {
  if (auto written = write_clipboard_text(services, answer); !written)
    return std::unexpected(PasteFailure{PasteFailure::Kind::failed, std::move(written.error())});
  services.time().sleep(CLIPBOARD_SETTLE);
  return paste_into_window(services, services.press->target());
}

} // namespace

std::size_t answer_display_rows(std::string_view answer) {
  std::size_t rows = 0;
  std::size_t start = 0;
  while (start < answer.size()) {
    std::size_t end = answer.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last)
      end = answer.size();
    std::size_t len = end - start;
    if (!last && len > 0 && answer[end - 1] == '\r')
      --len;
    rows += len == 0 ? 1 : (len + ROW_BYTES - 1) / ROW_BYTES;
    start = end + 1;
  }
  return std::max<std::size_t>(rows, 1);
}

double result_window_height(std::string_view answer) {
  return 190.0 + 22.0 * static_cast<double>(answer_display_rows(answer));
}

std::expected<void, std::string> execute_contextual_mode(const AiServices &services,
                                                         std::string_view text,
                                                         std::string_view mode_name) {
  const TransformMode mode = contextual_mode_from_name(mode_name);
  auto prepared = prepare(services, text, mode);
  if (!prepared)
    return std::unexpected(std::move(prepared.error()));
  hide_contextual_menu(services);
  // The program behind the menu gets the focus back before anything is pasted.
  services.time().sleep(CONTEXTUAL_MENU_SETTLE);
  auto result = transform_or_notify(services, prepared->request);
  if (!result)
    return std::unexpected(std::move(result.error()));
  if (auto pasted = paste_answer(services, result->output_text); !pasted) {
    // A terminal without a paste key got nothing; the answer waits on the clipboard, so it
    // is kept like a pasted one and the user is told where it is.
    if (pasted.error().kind == PasteFailure::Kind::no_paste_key) {
      add_history_entry(*prepared->store, std::move(*result));
      services.notify(NOT_PASTED_TITLE, pasted.error().text);
    }
    return std::unexpected(std::move(pasted.error().text));
  }
  const std::string engine = result->engine_used;
  add_history_entry(*prepared->store, std::move(*result));
  services.notify(DONE_TITLE, fmt::format("Applied to app • {} • {}", mode_name, engine));
  return {};
}

std::expected<void, std::string> execute_contextual_mode_with_result(const AiServices &services,
                                                                     std::string_view text,
                                                                     std::string_view mode_name) {
  const TransformMode mode = contextual_mode_from_name(mode_name);
  WritingPress &press = *services.press;
  // The input stays the previous one until the settings could be read.
  press.update_result([&](ResultReadyPayload &r) {
    r.text.clear();
    r.mode = mode_name;
    r.engine.clear();
    r.humanize_report.reset();
  });
  press.set_image(std::nullopt);
  auto prepared = prepare(services, text, mode);
  if (!prepared)
    return std::unexpected(std::move(prepared.error()));
  hide_contextual_menu(services);
  press.update_result([&](ResultReadyPayload &r) { r.input = text; });
  auto result = transform_or_notify(services, prepared->request);
  if (!result)
    return std::unexpected(std::move(result.error()));

  const auto target = press.target();
  const bool field = target && mode_name == "translate_bn" && services.desktop != nullptr &&
                     services.desktop->shows_text_caret(*target);
  if (field) {
    // A translation that could not be pasted is shown in the window instead, never
    // reported as applied.
    if (auto pasted = paste_answer(services, result->output_text); pasted) {
      const std::string engine = result->engine_used;
      add_history_entry(*prepared->store, std::move(*result));
      services.notify(DONE_TITLE, fmt::format("Translated and applied to field • {}", engine));
      return {};
    } else {
      TOVK_LOG_WARN(LOG_TARGET, "Could not paste the translation; showing it instead: {}",
                    pasted.error().text);
    }
  }

  const ResultReadyPayload shown = press.update_result([&](ResultReadyPayload &r) {
    r.text = result->output_text;
    r.engine = result->engine_used;
    r.humanize_report = result->humanize_report;
  });
  const double height = result_window_height(result->output_text);
  add_history_entry(*prepared->store, std::move(*result));
  return open_result_window(services, height, shown);
}

} // namespace tovk::ai
