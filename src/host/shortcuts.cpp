#include "host/shortcuts.h"

#include <array>

namespace tovk::host {

std::string describe_accelerator(const Accelerator &accelerator) {
  std::string out;
  constexpr std::array<std::pair<Modifier, std::string_view>, 4> kNames{
      {{Modifier::super, "Super"},
       {Modifier::control, "Control"},
       {Modifier::alt, "Alt"},
       {Modifier::shift, "Shift"}}};
  for (const auto &[bit, name] : kNames)
    if (accelerator.modifiers & bit) {
      out += name;
      out += '+';
    }
  return out + accelerator.key;
}

bool is_grabbable_key(std::string_view code) {
  auto tail_is_number = [&](std::string_view prefix, int low, int high) {
    if (!code.starts_with(prefix) || code.size() == prefix.size() ||
        code.size() > prefix.size() + 2)
      return false;
    int value = 0;
    for (char c : code.substr(prefix.size())) {
      if (c < '0' || c > '9')
        return false;
      value = value * 10 + (c - '0');
    }
    if (code.size() == prefix.size() + 2 && code[prefix.size()] == '0')
      return false;
    return value >= low && value <= high;
  };
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return true;
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return true;
  if (tail_is_number("F", 1, 24))
    return true;
  static constexpr std::array<std::string_view, 28> kNamed{
      "Escape",    "Tab",       "Delete",     "End",         "Home",         "Insert",
      "PageUp",    "PageDown",  "Space",      "Enter",       "Backspace",    "CapsLock",
      "Backquote", "Minus",     "Equal",      "BracketLeft", "BracketRight", "Backslash",
      "Semicolon", "Quote",     "Comma",      "Period",      "Slash",        "ArrowUp",
      "ArrowDown", "ArrowLeft", "ArrowRight", "PrintScreen"};
  for (std::string_view name : kNamed)
    if (code == name)
      return true;
  return false;
}

} // namespace tovk::host
