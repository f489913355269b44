#pragma once
// The writing shortcut and the floating result window: the shortcut hides Quick Actions,
// keeps the cursor in the press (services.press), captures the selection of the program in
// front and opens the result window beside the cursor on it as an "explain" result. The
// contextual modes and the screen-region question show their answers through the same window.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/transform.h"
#include "host/desktop.h"
#include "host/monitors.h"
#include "host/window_labels.h"
#include "state/records.h"

namespace tovk::ai {

inline constexpr std::string_view RESULT_WINDOW = host::windows::RESULT_WINDOW;
inline constexpr std::string_view CONTEXTUAL_MENU = host::windows::CONTEXTUAL_MENU;

inline constexpr std::string_view RESULT_WINDOW_UNAVAILABLE =
    "The floating Ask AI window is unavailable.";
inline constexpr std::string_view NO_SELECTED_TEXT =
    "No selected text was found. Select text and try again.";

// Geometry of the result window: logical width, height range, the writing shortcut's
// height; physical gaps to the cursor and the monitor's edges and the height kept free.
inline constexpr double RESULT_WIDTH = 520;
inline constexpr double RESULT_MIN_HEIGHT = 330;
inline constexpr double RESULT_MAX_HEIGHT = 700;
inline constexpr double EXPLAIN_HEIGHT = 520;
inline constexpr int RESULT_GAP = 6;
inline constexpr int RESULT_FREE_HEIGHT = 12;

// Truncates toward zero into the 32-bit range; NaN is 0. Pure.
std::int32_t saturating_i32(double v);

struct ResultPlacement {
  host::Point position; // physical pixels
  double height = 0;    // logical pixels
  bool operator==(const ResultPlacement &) const = default;
};

// Where the result window of `requested_height` goes beside `cursor`: below and right of
// it, flipped left or up where it would leave `monitor`, kept 6 pixels inside; without a
// monitor 6 pixels right of and below the cursor. Pure.
ResultPlacement place_result_window(host::ScreenPoint cursor, double requested_height,
                                    const std::optional<host::Monitor> &monitor);

// Sizes, places, shows and focuses "result-window" beside the press's cursor, then emits
// "result-opened" and "result-ready" with `payload`. Errors: RESULT_WINDOW_UNAVAILABLE, the
// first failed window request's or emit's text.
std::expected<void, std::string> open_result_window(const AiServices &services,
                                                    double requested_height,
                                                    const ResultReadyPayload &payload);

// Makes the trimmed text the press's "explain" result (clearing its image) and opens the
// result window on it. Errors: NO_SELECTED_TEXT (nothing changed), those of
// open_result_window.
std::expected<void, std::string> open_explain_result(const AiServices &services,
                                                     std::string_view text);

// The writing shortcut: hides Quick Actions when it exists (then the fast capture) or
// takes the slow capture without it, keeps the cursor in the press, and starts the capture
// on the blocking pool. There a non-empty text becomes the explain result; the fast capture
// also keeps it in the press with `target`, the window in front when the shortcut fired.
// Nothing is reported. The shortcut's task on the async runtime.
void run_selection_hotkey_task(const AiServices &services,
                               std::optional<host::NativeWindow> target);

// Hides "result-window" when it exists; never fails.
void close_result_window(const AiServices &services);

} // namespace tovk::ai
