#pragma once
// The Quick Actions modes on captured text: run one transform, then paste the answer into
// the program that was in front at the writing shortcut, or show it in the result window
// (an English-to-Bangla translation for a text field with a caret is pasted instead).
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/transform.h"

namespace tovk::ai {

inline constexpr std::string_view ERROR_TITLE = "TOVK Error";
inline constexpr std::string_view DONE_TITLE = "TOVK ✓";
inline constexpr std::chrono::milliseconds CONTEXTUAL_MENU_SETTLE{200};
inline constexpr std::chrono::milliseconds CLIPBOARD_SETTLE{150};

// Display rows of an answer: lines split at "\n" (a "\r" before it belongs to the break, a
// final break starts no line); an empty line is 1 row, others ceil(bytes / 65); at least
// 1. Pure.
std::size_t answer_display_rows(std::string_view answer);
// 190 + 22 x rows, in logical pixels. Pure.
double result_window_height(std::string_view answer);

// Transforms `text` in mode `mode_name` and pastes the answer into the press's target
// window. Errors: the store's, the transform's (also notified), the clipboard's, the paste's;
// NO_PASTE_KEY for a terminal without a paste key, also notified, with the answer left on
// the clipboard and kept in the history. Blocks; the async runtime.
std::expected<void, std::string> execute_contextual_mode(const AiServices &services,
                                                         std::string_view text,
                                                         std::string_view mode_name);

// Transforms `text` and shows the answer in the result window (or pastes a translation
// into a text field), keeping it as the press's result; the press's image is cleared.
// Errors: the store's, the transform's (also notified), the result window's. Blocks; the
// async runtime.
std::expected<void, std::string> execute_contextual_mode_with_result(const AiServices &services,
                                                                     std::string_view text,
                                                                     std::string_view mode_name);

} // namespace tovk::ai
