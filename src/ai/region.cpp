#include "ai/region.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "ai/chat.h"
#include "ai/result_window.h"
#include "host/backdrop.h"
#include "host/png_encode.h"
#include "state/events.h"
#include "state/history.h"
#include "state/settings.h"
#include "support/base64.h"
#include "support/log.h"
#include "support/text.h"

namespace tovk::ai {
namespace {

using nlohmann::json;

constexpr std::string_view LOG_TARGET = "tovk_lib::ai";
constexpr double MIN_SIDE = 9;
constexpr double MAX_SIDE = 10'000;
constexpr double RESULT_W = 500;
constexpr double RESULT_H = 400;

std::uint32_t saturating_u32(double v) {
  if (!(v > 0))
    return 0;
  if (v >= 4294967295.0)
    return 4294967295u;
  return static_cast<std::uint32_t>(std::trunc(v));
}

// The screen that shows the overlay, which is what the region's coordinates are relative
// to; the first screen when the overlay cannot be found on any.
host::ScreenInfo overlay_screen(const AiServices &services,
                                const std::vector<host::ScreenInfo> &screens) {
  if (services.windows != nullptr && services.windows->exists(SELECTION_OVERLAY)) {
    if (auto at = services.windows->outer_position(SELECTION_OVERLAY)) {
      for (const host::ScreenInfo &s : screens)
        if (at->x >= s.x && at->y >= s.y && at->x - s.x < s.width && at->y - s.y < s.height)
          return s;
    }
  }
  return screens.front();
}

struct Capture {
  host::ScreenInfo screen;
  std::string png_base64;
};

// Captures, encodes and keeps the image. Errors: the region checks, the screen list, the
// capture, the encoder.
std::expected<Capture, std::string> capture_region(const AiServices &services, const Region &r) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
      !std::isfinite(r.height))
    return std::unexpected(std::string(REGION_INVALID));
  if (r.width < MIN_SIDE || r.height > MAX_SIDE || r.width > MAX_SIDE || r.height < MIN_SIDE)
    return std::unexpected(std::string(REGION_SIZE));
  if (services.screens == nullptr)
    return std::unexpected(std::string(NO_SCREEN_CAPTURE));
  auto screens = services.screens->screens();
  if (!screens)
    return std::unexpected(std::move(screens.error()));
  if (screens->empty())
    return std::unexpected(std::string(NO_SCREENS));
  const host::ScreenInfo screen = overlay_screen(services, *screens);
  // The screen as it was before the overlay covered it: a capture now would read the
  // overlay's own fill and marks (and, without a compositor, nothing of what is under it).
  const auto backdrop = host::backdrop_of(SELECTION_OVERLAY);
  const bool covered =
      backdrop && services.windows != nullptr && services.windows->exists(SELECTION_OVERLAY) &&
      backdrop->screen.x == screen.x && backdrop->screen.y == screen.y &&
      backdrop->screen.width == screen.width && backdrop->screen.height == screen.height;
  const std::int32_t x = saturating_i32(r.x), y = saturating_i32(r.y);
  const std::uint32_t width = saturating_u32(r.width), height = saturating_u32(r.height);
  auto image = covered ? host::crop_backdrop(*backdrop, x, y, width, height)
                       : services.screens->capture(screen, x, y, width, height);
  if (!image)
    return std::unexpected(std::move(image.error()));
  auto png = host::encode_png_rgba(*image);
  if (!png)
    return std::unexpected(std::move(png.error()));
  Capture out{screen, base64::encode(std::span<const std::uint8_t>(*png))};
  services.press->set_image(out.png_base64);
  return out;
}

// Steps after the overlay is gone: the key, the request, the answer.
std::expected<CompletionResult, std::string>
ask_service(const AiServices &services, std::string_view api_key, std::string_view png_base64) {
  if (text::trim(api_key).empty())
    return std::unexpected(std::string(NO_VISION_KEY));
  auto response = post_chat_body(services.endpoint, api_key, vision_request_body(png_base64));
  if (!response)
    return std::unexpected(std::move(response.error().message));
  if (response->status < 200 || response->status > 299)
    return std::unexpected(fmt::format("Groq Vision API error: {}", body_text(response->body)));
  return read_completion_body(response->body, EMPTY_VISION_RESPONSE);
}

// Whatever went wrong after the overlay closed: the page is gone, so the user hears of it
// by a notification.
std::string report_failure(const AiServices &services, std::string error) {
  // Logged where the other command failures are, so one filter shows them all.
  TOVK_LOG_ERROR("tovk_lib::commands", "Vision failed: {}", error);
  services.press->set_image(std::nullopt);
  services.notify(VISION_FAILED_TITLE, error);
  return error;
}

std::string region_payload(std::string_view answer) {
  return json{{"engine", VISION_ENGINE},
              {"input", SCREEN_CAPTURE_INPUT},
              {"mode", "explain"},
              {"text", answer}}
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

// The answer beside the region: the 500 x 400 window centred on the region's middle, in
// the physical pixels of the screen it was dragged on.
void show_region_result(const AiServices &services, const Region &r, const host::ScreenInfo &screen,
                        std::string answer) {
  if (services.windows == nullptr || !services.windows->exists(RESULT_WINDOW))
    return;
  host::WindowHost &w = *services.windows;
  const double s = screen.scale > 0 ? screen.scale : 1.0;
  const double cx = screen.x + (r.x + r.width / 2) * s;
  const double cy = screen.y + (r.y + r.height / 2) * s;
  (void)w.hide(RESULT_WINDOW);
  (void)w.set_size(RESULT_WINDOW, {static_cast<int>(RESULT_W), static_cast<int>(RESULT_H)},
                   host::Unit::logical);
  (void)w.set_position(
      RESULT_WINDOW, {saturating_i32(cx - RESULT_W / 2 * s), saturating_i32(cy - RESULT_H / 2 * s)},
      host::Unit::physical);
  (void)w.show(RESULT_WINDOW);
  (void)w.focus(RESULT_WINDOW);
  if (services.events == nullptr)
    return;
  (void)emit_result_opened(*services.events);
  host::EventEmitter *events = services.events;
  services.time()
      .run_after(REGION_RESULT_DELAY,
                 [events, payload = region_payload(answer)] {
                   (void)events->broadcast(RESULT_READY_EVENT, payload);
                 })
      .detach();
}

} // namespace

tovk::json::Read<Region> region_from_value(const json &v) {
  namespace rd = tovk::json;
  Region r;
  const std::array fields = {
      rd::field("x", r.x, rd::read_f64),
      rd::field("y", r.y, rd::read_f64),
      rd::field("width", r.width, rd::read_f64),
      rd::field("height", r.height, rd::read_f64),
  };
  if (auto read = rd::read_record(v, "Region", fields); !read)
    return std::unexpected(std::move(read.error()));
  return r;
}

json vision_request_body(std::string_view png_base64) {
  json messages = json::array();
  messages.push_back(chat_message_to_value({"system", std::string(VISION_SYSTEM_PROMPT)}));
  messages.push_back(image_message_to_value("user", VISION_QUESTION, png_base64));
  return chat_request_body(std::move(messages),
                           {.temperature = VISION_TEMPERATURE, .max_tokens = VISION_MAX_TOKENS});
}

std::expected<void, std::string> close_selection_overlay(const AiServices &services) {
  host::clear_backdrop(SELECTION_OVERLAY);
  if (services.windows == nullptr || !services.windows->exists(SELECTION_OVERLAY))
    return {};
  (void)services.windows->hide(SELECTION_OVERLAY);
  return services.windows->destroy(SELECTION_OVERLAY);
}

std::expected<void, std::string> ask_ai_about_region(const AiServices &services,
                                                     const Region &region) {
  auto capture = capture_region(services, region);
  if (!capture)
    return std::unexpected(std::move(capture.error()));
  if (auto closed = close_selection_overlay(services); !closed)
    TOVK_LOG_DEBUG(LOG_TARGET, "Could not close the selection overlay: {}", closed.error());

  auto store = store::open_store(services.store_name);
  if (!store)
    return std::unexpected(report_failure(services, std::move(store.error())));
  const std::string key = read_api_key(**store);
  auto answer = ask_service(services, key, capture->png_base64);
  if (!answer)
    return std::unexpected(report_failure(services, std::move(answer.error())));
  if (answer->usage && answer->usage->total_tokens > 0)
    add_session_tokens(answer->usage->total_tokens);

  services.press->set_result({std::string(SCREEN_CAPTURE_INPUT), answer->content, "explain",
                              std::string(VISION_ENGINE), std::nullopt});
  show_region_result(services, region, capture->screen, std::move(answer->content));
  return {};
}

} // namespace tovk::ai
