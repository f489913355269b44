#include "ai/result_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "ai/captured_image.h"
#include "ai/selection.h"
#include "state/events.h"
#include "state/last_result.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/text.h"

namespace tovk::ai {
namespace {

constexpr std::string_view LOG_TARGET = "tovk_lib::ai";

struct WritingShortcutState {
  std::mutex cursor_mutex;
  host::ScreenPoint cursor;
  std::mutex target_mutex;
  std::optional<host::NativeWindow> target;
};

WritingShortcutState &state() {
  static WritingShortcutState s;
  return s;
}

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

host::ScreenPoint cursor_position() {
  auto &s = state();
  std::lock_guard lock(s.cursor_mutex);
  return s.cursor;
}

void set_cursor_position(host::ScreenPoint point) {
  auto &s = state();
  std::lock_guard lock(s.cursor_mutex);
  s.cursor = point;
}

std::optional<host::NativeWindow> target_window() {
  auto &s = state();
  std::lock_guard lock(s.target_mutex);
  return s.target;
}

void set_target_window(std::optional<host::NativeWindow> window) {
  auto &s = state();
  std::lock_guard lock(s.target_mutex);
  s.target = window;
}

void reset_writing_shortcut_for_tests() {
  set_cursor_position({});
  set_target_window(std::nullopt);
}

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
  const host::ScreenPoint cursor = cursor_position();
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
  set_result_input(std::string(trimmed));
  set_result_text("");
  set_result_mode("explain");
  set_result_engine("");
  set_result_humanize_report(std::nullopt);
  set_captured_image(std::nullopt);
  hide_if_present(services, CONTEXTUAL_MENU);
  return open_result_window(services, EXPLAIN_HEIGHT, result_payload_snapshot());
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
  if (fast) {
    with_captured_text([&](std::string &held) {
      held = *captured;
      set_target_window(target);
    });
  }
  if (auto opened = open_explain_result(services, *captured); !opened)
    TOVK_LOG_DEBUG(LOG_TARGET, "The result window did not open: {}", opened.error());
}

} // namespace

void capture_selection_task(const AiServices &services, std::optional<host::NativeWindow> target) {
  capture_and_open(services, target, true);
}

void capture_selection_task_slow(const AiServices &services,
                                 std::optional<host::NativeWindow> target) {
  capture_and_open(services, target, false);
}

void run_selection_hotkey_task(const AiServices &services,
                               std::optional<host::NativeWindow> target) {
  const bool menu = services.windows != nullptr && services.windows->exists(CONTEXTUAL_MENU);
  hide_if_present(services, CONTEXTUAL_MENU);
  host::ScreenPoint cursor;
  if (services.desktop != nullptr) {
    if (auto at = services.desktop->cursor_position())
      cursor = *at;
  }
  set_cursor_position(cursor);
  run_blocking(services, [services, target, menu] {
    if (menu)
      capture_selection_task(services, target);
    else
      capture_selection_task_slow(services, target);
  });
}

void close_result_window(const AiServices &services) {
  hide_if_present(services, RESULT_WINDOW);
}

} // namespace tovk::ai
