#include "host/linux/x11_keys.h"

#include <array>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "host/shortcuts.h"

namespace tovk::host::linux_host {

KeySym keysym_for_code(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return XK_a + (code[3] - 'A');
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return XK_0 + (code[5] - '0');
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && is_grabbable_key(code)) {
    int n = 0;
    for (char c : code.substr(1))
      n = n * 10 + (c - '0');
    return XK_F1 + (n - 1);
  }
  static constexpr std::array<std::pair<std::string_view, KeySym>, 28> kNamed{{
      {"Escape", XK_Escape},
      {"Tab", XK_Tab},
      {"Delete", XK_Delete},
      {"End", XK_End},
      {"Home", XK_Home},
      {"Insert", XK_Insert},
      {"PageUp", XK_Prior},
      {"PageDown", XK_Next},
      {"Space", XK_space},
      {"Enter", XK_Return},
      {"Backspace", XK_BackSpace},
      {"CapsLock", XK_Caps_Lock},
      {"Backquote", XK_grave},
      {"Minus", XK_minus},
      {"Equal", XK_equal},
      {"BracketLeft", XK_bracketleft},
      {"BracketRight", XK_bracketright},
      {"Backslash", XK_backslash},
      {"Semicolon", XK_semicolon},
      {"Quote", XK_apostrophe},
      {"Comma", XK_comma},
      {"Period", XK_period},
      {"Slash", XK_slash},
      {"ArrowUp", XK_Up},
      {"ArrowDown", XK_Down},
      {"ArrowLeft", XK_Left},
      {"ArrowRight", XK_Right},
      {"PrintScreen", XK_Print},
  }};
  for (const auto &[name, sym] : kNamed)
    if (code == name)
      return sym;
  return NoSymbol;
}

ModifierMasks read_modifier_masks(Display *display) {
  ModifierMasks masks;
  XModifierKeymap *map = XGetModifierMapping(display);
  if (!map)
    return masks;
  auto mask_of = [&](KeySym sym) -> unsigned {
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (code == 0)
      return 0;
    for (int mod = 0; mod < 8; ++mod)
      for (int k = 0; k < map->max_keypermod; ++k)
        if (map->modifiermap[mod * map->max_keypermod + k] == code)
          return 1u << mod;
    return 0;
  };
  if (unsigned m = mask_of(XK_Alt_L))
    masks.alt = m;
  if (unsigned m = mask_of(XK_Super_L))
    masks.super = m;
  if (unsigned m = mask_of(XK_Num_Lock))
    masks.num_lock = m;
  XFreeModifiermap(map);
  return masks;
}

unsigned x11_state_for(std::uint8_t modifiers, const ModifierMasks &masks) {
  unsigned state = 0;
  if (modifiers & Modifier::alt)
    state |= masks.alt;
  if (modifiers & Modifier::control)
    state |= ControlMask;
  if (modifiers & Modifier::shift)
    state |= ShiftMask;
  if (modifiers & Modifier::super)
    state |= masks.super;
  return state;
}

HookKeyPress hook_press_of(std::uint32_t keysym, std::uint32_t state) {
  HookKeyPress p;
  p.shift = (state & ShiftMask) != 0;
  p.control_or_alt = (state & (ControlMask | Mod1Mask)) != 0;
  if (keysym >= 'a' && keysym <= 'z') {
    p.key = HookKey::letter;
    p.character = static_cast<char>(keysym);
  } else if (keysym >= 'A' && keysym <= 'Z') {
    // Caps Lock alone gives capitals too; only Shift makes a capital letter.
    p.key = HookKey::letter;
    p.character = static_cast<char>(keysym - 'A' + 'a');
  } else if (keysym >= '0' && keysym <= '9') {
    p.key = HookKey::digit;
    p.character = static_cast<char>(keysym);
  } else {
    switch (keysym) {
    case XK_BackSpace:
      p.key = HookKey::backspace;
      break;
    case XK_Return:
      p.key = HookKey::enter;
      break;
    case XK_space:
      p.key = HookKey::space;
      break;
    case XK_Escape:
      p.key = HookKey::escape;
      break;
    case XK_Up:
      p.key = HookKey::up;
      break;
    case XK_Down:
      p.key = HookKey::down;
      break;
    case XK_grave:
    case XK_asciitilde:
      p.key = HookKey::backtick;
      p.character = '`';
      break;
    default:
      p.key = HookKey::other;
    }
  }
  return p;
}

} // namespace tovk::host::linux_host
