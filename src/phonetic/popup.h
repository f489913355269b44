#pragma once
// The caret of the application being typed in and the candidate popup placed under it, and
// the pages' commands of the engine, the caret and the popup.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/desktop.h"
#include "host/monitors.h"
#include "host/system_typing.h"
#include "host/window_host.h"
#include "host/window_labels.h"
#include "phonetic/engine_worker.h"

namespace tovk::phonetic {

inline constexpr std::string_view POPUP_WINDOW = host::windows::PHONETIC_POPUP;
inline constexpr int POPUP_WIDTH = 210; // logical pixels

// A caret point in physical screen pixels: its left edge, the point just below the line,
// and the line's height.
struct CaretPosition {
  double x = 0;
  double y = 0;
  double height = 0;
  bool operator==(const CaretPosition &) const = default;
};

// {"x":..,"y":..,"height":..}
nlohmann::ordered_json to_json(const CaretPosition &caret);

// The focused text's caret (height at least 16; 20, a line's, where the reported height is
// none or over 128, the window's rather than a caret's), else the mouse pointer 20 pixels lower
// with height 16 ((0, 20) when even that cannot be read). Never fails. Either may be null.
// The locator's thread.
CaretPosition caret_position(host::CaretLocator *locator, host::Desktop *desktop);

// The popup's height in logical pixels for n candidates: max(44 n + 12, 56).
int popup_height(std::uint32_t n);

struct PopupPlacement {
  host::Size size;      // logical pixels
  host::Point position; // physical pixels
  bool operator==(const PopupPlacement &) const = default;
};

// Where the popup goes for the point (x, y) (physical pixels), n candidates and the
// popup's scale factor: kept inside the monitor holding the point (the first one when none
// does; unchanged without monitors): pulled left at the right edge, moved above the point
// with a 20-pixel gap at the bottom edge, never left of the left edge. Pure.
PopupPlacement place_popup(std::int32_t x, std::int32_t y, std::uint32_t n, double scale,
                           const std::vector<host::Monitor> &monitors);

// Sizes, places and shows the popup for the point (x, y) and n candidates without focusing
// it; hide_phonetic_popup hides it. Nothing without the popup; window failures are ignored.
void show_phonetic_popup(host::WindowHost &windows, host::Monitors &monitors, std::int32_t x,
                         std::int32_t y, std::uint32_t n);
void hide_phonetic_popup(host::WindowHost &windows);

} // namespace tovk::phonetic
