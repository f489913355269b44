#include "host/desktop.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace tovk::host {

namespace {

// Terminal emulators by the class names they give their windows (lower case), with the
// key that pastes the clipboard in their default setup. A terminal left at none has no
// such key, or one we could not confirm: a wrong key would reach the program running there.
struct KnownTerminal {
  std::string_view name;
  PasteKeys paste;
};
constexpr PasteKeys kShiftControlV = PasteKeys::shift_control_v;
constexpr PasteKeys kNoKey = PasteKeys::none;
constexpr KnownTerminal kTerminals[] = {
    {"alacritty", kShiftControlV},
    {"aterm", kNoKey},
    {"blackbox", kShiftControlV},
    {"com.raggesilver.blackbox", kShiftControlV},
    {"contour", kShiftControlV},
    {"cool-retro-term", kShiftControlV},
    {"eterm", kNoKey},
    {"foot", kShiftControlV},
    {"footclient", kShiftControlV},
    {"ghostty", kShiftControlV},
    {"guake", kShiftControlV},
    {"hyper", kShiftControlV},
    {"kgx", kShiftControlV},
    {"kitty", kShiftControlV},
    {"konsole", kShiftControlV},
    {"mlterm", kNoKey},
    {"mintty", kNoKey},
    {"org.gnome.console", kShiftControlV},
    {"org.wezfurlong.wezterm", kShiftControlV},
    {"ptyxis", kShiftControlV},
    {"putty", kNoKey},
    {"roxterm", kShiftControlV},
    {"rxvt", kNoKey},
    {"sakura", kShiftControlV},
    {"st", kShiftControlV},
    {"st-256color", kShiftControlV},
    {"stterm", kShiftControlV},
    {"tabby", kShiftControlV},
    {"termite", kShiftControlV},
    {"terminator", kShiftControlV},
    {"terminology", kShiftControlV},
    {"tilda", kShiftControlV},
    {"tilix", kShiftControlV},
    {"urxvt", kNoKey},
    {"wezterm", kShiftControlV},
    {"wezterm-gui", kShiftControlV},
    {"yakuake", kShiftControlV},
    {"zutty", kNoKey},
    // Windows' console and Windows Terminal, by their window classes.
    {"consolewindowclass", PasteKeys::control_v},
    {"cascadia_hosting_window_class", kShiftControlV}};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return out;
}

// The paste key of the terminal `name` names, or none when it names no terminal. A name
// that says "terminal" is one of the desktops' own terminals (gnome-, xfce4-, mate-,
// lxterminal, qterminal), which all paste on Shift+Control+V; else one that says "xterm"
// is one of xterm's (uxterm, koi8rxterm).
std::optional<PasteKeys> terminal_paste_keys(std::string_view name) {
  const std::string n = lower(name);
  for (const KnownTerminal &t : kTerminals)
    if (t.name == n)
      return t.paste;
  if (n.find("terminal") != std::string::npos)
    return PasteKeys::shift_control_v;
  if (n.find("xterm") != std::string::npos)
    return PasteKeys::none;
  return std::nullopt;
}

} // namespace

bool Desktop::is_terminal(NativeWindow window) {
  const auto names = window_class_names(window);
  return std::any_of(names.begin(), names.end(),
                     [](const std::string &name) { return terminal_paste_keys(name).has_value(); });
}

PasteKeys Desktop::paste_keys(NativeWindow window) {
  std::optional<PasteKeys> found;
  for (const std::string &name : window_class_names(window)) {
    const auto keys = terminal_paste_keys(name);
    if (!keys)
      continue;
    if (found && *found != *keys)
      return PasteKeys::none;
    found = keys;
  }
  return found.value_or(PasteKeys::control_v);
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
