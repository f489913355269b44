#pragma once
// The program's windows by label, with their titles: the one list the features name their
// windows from. The page keeps its own copy (ui/src/windows.ts); a test holds the two equal.
#include <array>
#include <string_view>

namespace tovk::host::windows {

inline constexpr std::string_view MAIN = "main";
inline constexpr std::string_view QUICK_ASK = "quick-ask";
inline constexpr std::string_view VOICE_INPUT = "voice-input";
inline constexpr std::string_view CONTEXTUAL_MENU = "contextual-menu";
inline constexpr std::string_view RESULT_WINDOW = "result-window";
inline constexpr std::string_view DICTATION_HUD = "dictation-hud";
inline constexpr std::string_view TOVK_BAR = "tovk-bar";
inline constexpr std::string_view PHONETIC_POPUP = "phonetic-popup";
inline constexpr std::string_view SELECTION_OVERLAY = "selection-overlay";

struct WindowName {
  std::string_view label;
  std::string_view title;
};

// Every window, the eight declared at start first, then the overlay built on demand.
inline constexpr std::array<WindowName, 9> ALL = {{
    {MAIN, "Tovra"},
    {QUICK_ASK, "Quick Ask"},
    {VOICE_INPUT, "Tovra Bilingual Voice"},
    {CONTEXTUAL_MENU, "Tovra Quick Actions"},
    {RESULT_WINDOW, "Tovra Result"},
    {DICTATION_HUD, "Tovra Dictation"},
    {TOVK_BAR, "TOVK Bar"},
    {PHONETIC_POPUP, "Tovra Phonetic"},
    {SELECTION_OVERLAY, "Tovra Selection"},
}};

// The title of the window `label` (empty for a label that names no window).
constexpr std::string_view title_of(std::string_view label) {
  for (const WindowName &w : ALL)
    if (w.label == label)
      return w.title;
  return {};
}

} // namespace tovk::host::windows
