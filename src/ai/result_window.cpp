#include "ai/result_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ai/selection.h"
#include "state/events.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/text.h"

namespace tovk::ai {
namespace {

constexpr std::string_view LOG_TARGET = "tovk_lib::ai";

void hide_if_present(const AiServices &services, std::string_view label) {
  if (services.windows == nullptr || !services.windows->exists(label))
    return;
  if (auto hidden = services.windows->hide(label); !hidden)
    TOVK_LOG_DEBUG(LOG_TARGET, "Could not hide {}: {}", label, hidden.error());
}

void run_blocking(const AiServices &services, std::function<void()> task) {
  if (services.spawn_blocking)
    services.spawn_blocking(std::move(task));
  else
    rt::spawn_blocking(std::move(task));
}

std::optional<host::Monitor> monitor_at(const AiServices &services, host::ScreenPoint point) {
  if (services.monitors == nullptr)
    return std::nullopt;
  auto found = services.monitors->at_point(point);
  if (!found)
    return std::nullopt;
  return *found;
}

} // namespace

std::int32_t saturating_i32(double v) {
  if (std::isnan(v))
    return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (v <= lo)
    return std::numeric_limits<std::int32_t>::min();
  if (v >= hi)
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::trunc(v));
}

ResultPlacement place_result_window(host::ScreenPoint cursor, double requested_height,
                                    const std::optional<host::Monitor> &monitor) {
  double h = requested_height;
  if (!(h >= RESULT_MIN_HEIGHT))
    h = RESULT_MIN_HEIGHT;
  h = std::min(h, RESULT_MAX_HEIGHT);
  const double cx = cursor.x;
  const double cy = cursor.y;
  if (!monitor)
    return {{saturating_i32(cx + RESULT_GAP), saturating_i32(cy + RESULT_GAP)}, h};

  const double s = monitor->scale > 0 ? monitor->scale : 1.0;
  const double left = monitor->bounds.x;
  const double top = monitor->bounds.y;
  const double right = left + monitor->bounds.width;
  const double bottom = top + monitor->bounds.height;
  h = std::min(h, std::max((monitor->bounds.height - RESULT_FREE_HEIGHT) / s, RESULT_MIN_HEIGHT));
  const double pw = RESULT_WIDTH * s;
  const double ph = h * s;
  double x = cx + RESULT_GAP;
  if (right < cx + RESULT_GAP + pw)
    x = cx - pw - RESULT_GAP;
  double y = cy + RESULT_GAP;
  if (bottom < cy + RESULT_GAP + ph)
    y = cy - ph - RESULT_GAP;
  x = std::clamp(x, left + RESULT_GAP, std::max(left + RESULT_GAP, right - pw - RESULT_GAP));
  y = std::clamp(y, top + RESULT_GAP, std::max(top + RESULT_GAP, bottom - ph - RESULT_GAP));
  return {{saturating_i32(x), saturating_i32(y)}, h};
}

std::expected<void, std::string> open_result_window(const AiServices &services,
                                                    double requested_height,
                                                    const ResultReadyPayload &payload) {
  if (services.windows == nullptr || !services.windows->exists(RESULT_WINDOW))
    return std::unexpected(std::string(RESULT_WINDOW_UNAVAILABLE));
  host::WindowHost &windows = *services.windows;
  const host::ScreenPoint cursor = services.press->cursor();
  const ResultPlacement place =
      place_result_window(cursor, requested_height, monitor_at(services, cursor));

  (void)windows.hide(RESULT_WINDOW);
  const host::Size size{static_cast<int>(RESULT_WIDTH),
                        static_cast<int>(std::lround(place.height))};
  if (auto r = windows.set_size(RESULT_WINDOW, size, host::Unit::logical); !r)
    return r;
  if (auto r = windows.set_position(RESULT_WINDOW, place.position, host::Unit::physical); !r)
    return r;
  if (auto r = windows.show(RESULT_WINDOW); !r)
    return r;
  if (auto r = windows.focus(RESULT_WINDOW); !r)
    return r;
  if (services.events == nullptr)
    return {};
  if (auto r = emit_result_opened(*services.events); !r)
    return r;
  return emit_result_ready(*services.events, payload);
}

std::expected<void, std::string> open_explain_result(const AiServices &services,
                                                     std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty())
    return std::unexpected(std::string(NO_SELECTED_TEXT));
  ResultReadyPayload result{std::string(trimmed), "", "explain", "", std::nullopt};
  services.press->set_result(result);
  services.press->set_image(std::nullopt);
  hide_if_present(services, CONTEXTUAL_MENU);
  return open_result_window(services, EXPLAIN_HEIGHT, result);
}

namespace {

void capture_and_open(const AiServices &services, std::optional<host::NativeWindow> target,
                      bool fast) {
  auto captured = capture_selected_text(services, target, fast ? FAST_CAPTURE : SLOW_CAPTURE);
  if (!captured) {
    TOVK_LOG_DEBUG(LOG_TARGET, "The writing shortcut captured nothing: {}", captured.error());
    return;
  }
  if (captured->empty())
    return;
  if (fast)
    services.press->keep_capture(*captured, target);
  if (auto opened = open_explain_result(services, *captured); !opened)
    TOVK_LOG_DEBUG(LOG_TARGET, "The result window did not open: {}", opened.error());
}

} // namespace

void run_selection_hotkey_task(const AiServices &services,
                               std::optional<host::NativeWindow> target) {
  const bool menu = services.windows != nullptr && services.windows->exists(CONTEXTUAL_MENU);
  hide_if_present(services, CONTEXTUAL_MENU);
  host::ScreenPoint cursor;
  if (services.desktop != nullptr) {
    if (auto at = services.desktop->cursor_position())
      cursor = *at;
  }
  services.press->set_cursor(cursor);
  run_blocking(services, [services, target, menu] { capture_and_open(services, target, menu); });
}

void close_result_window(const AiServices &services) {
  hide_if_present(services, RESULT_WINDOW);
}

} // namespace tovk::ai
