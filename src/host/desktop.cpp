#include "host/desktop.h"

#include <algorithm>
#include <string_view>

namespace tovk::host {

namespace {

// Terminal emulators by the class names they give their windows (lower case). Any name
// that says "terminal" or "xterm" counts too, which covers most that are not listed.
constexpr std::string_view kTerminals[] = {
    "alacritty", "aterm", "blackbox", "com.raggesilver.blackbox", "contour", "cool-retro-term",
    "eterm", "foot", "footclient", "ghostty", "guake", "hyper", "kgx", "kitty", "konsole", "mlterm",
    "mintty", "org.gnome.console", "org.wezfurlong.wezterm", "ptyxis", "putty", "roxterm", "rxvt",
    "sakura", "st", "st-256color", "stterm", "tabby", "termite", "terminator", "terminology",
    "tilda", "tilix", "urxvt", "wezterm", "wezterm-gui", "yakuake", "zutty",
    // Windows' console and Windows Terminal, by their window classes.
    "consolewindowclass", "cascadia_hosting_window_class"};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return out;
}

bool names_terminal(std::string_view name) {
  const std::string n = lower(name);
  if (n.find("terminal") != std::string::npos || n.find("xterm") != std::string::npos)
    return true;
  return std::find(std::begin(kTerminals), std::end(kTerminals), n) != std::end(kTerminals);
}

} // namespace

bool Desktop::is_terminal(NativeWindow window) {
  const auto names = window_class_names(window);
  return std::any_of(names.begin(), names.end(), names_terminal);
}

std::expected<void, std::string>
Desktop::focus_target(NativeWindow target, std::chrono::milliseconds settle, const Pause &wait) {
  if (auto brought = bring_to_front(target); !brought)
    return brought;
  if (settle.count() > 0)
    wait(settle);
  auto checked = check_target_in_front(target);
  const auto step = std::chrono::milliseconds(10);
  for (auto waited = std::chrono::milliseconds(0);
       !checked && checked.error() == kTargetNotInFrontError && waited < settle * 3;
       waited += step) {
    wait(step);
    checked = check_target_in_front(target);
  }
  return checked;
}

} // namespace tovk::host
