#include "host/linux/ibus_keys.h"

namespace tovk::host::linux_host {

char32_t character_of(guint keyval, guint state) {
  if (state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_SUPER_MASK | IBUS_META_MASK))
    return 0;
  const gunichar c = ibus_keyval_to_unicode(keyval);
  if (c < 0x20 || c == 0x7f || !g_unichar_validate(c))
    return 0;
  return static_cast<char32_t>(c);
}

bool edits_text(guint keyval, guint state) {
  switch (keyval) {
  case IBUS_KEY_Return:
  case IBUS_KEY_KP_Enter:
  case IBUS_KEY_ISO_Enter:
  case IBUS_KEY_Tab:
  case IBUS_KEY_ISO_Left_Tab:
    return (state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_SUPER_MASK)) == 0;
  case IBUS_KEY_BackSpace:
  case IBUS_KEY_Delete:
  case IBUS_KEY_KP_Delete:
  case IBUS_KEY_Left:
  case IBUS_KEY_Right:
  case IBUS_KEY_Up:
  case IBUS_KEY_Down:
  case IBUS_KEY_Home:
  case IBUS_KEY_End:
  case IBUS_KEY_Page_Up:
  case IBUS_KEY_Page_Down:
  case IBUS_KEY_KP_Left:
  case IBUS_KEY_KP_Right:
  case IBUS_KEY_KP_Up:
  case IBUS_KEY_KP_Down:
  case IBUS_KEY_KP_Home:
  case IBUS_KEY_KP_End:
    return (state & (IBUS_MOD1_MASK | IBUS_SUPER_MASK)) == 0;
  default:
    // Paste, cut, undo and redo.
    return (state & IBUS_CONTROL_MASK) != 0 && (state & (IBUS_MOD1_MASK | IBUS_SUPER_MASK)) == 0 &&
           (keyval == IBUS_KEY_v || keyval == IBUS_KEY_V || keyval == IBUS_KEY_x ||
            keyval == IBUS_KEY_X || keyval == IBUS_KEY_z || keyval == IBUS_KEY_Z ||
            keyval == IBUS_KEY_y || keyval == IBUS_KEY_Y);
  }
}

bool starts_shortcut(guint keyval) {
  switch (keyval) {
  case IBUS_KEY_Control_L:
  case IBUS_KEY_Control_R:
  case IBUS_KEY_Meta_L:
  case IBUS_KEY_Meta_R:
  case IBUS_KEY_Alt_L:
  case IBUS_KEY_Alt_R:
  case IBUS_KEY_Super_L:
  case IBUS_KEY_Super_R:
  case IBUS_KEY_Hyper_L:
  case IBUS_KEY_Hyper_R:
    return true;
  default:
    return false;
  }
}

bool is_modifier(guint keyval) {
  switch (keyval) {
  case IBUS_KEY_Shift_L:
  case IBUS_KEY_Shift_R:
  case IBUS_KEY_Control_L:
  case IBUS_KEY_Control_R:
  case IBUS_KEY_Caps_Lock:
  case IBUS_KEY_Shift_Lock:
  case IBUS_KEY_Meta_L:
  case IBUS_KEY_Meta_R:
  case IBUS_KEY_Alt_L:
  case IBUS_KEY_Alt_R:
  case IBUS_KEY_Super_L:
  case IBUS_KEY_Super_R:
  case IBUS_KEY_Hyper_L:
  case IBUS_KEY_Hyper_R:
  case IBUS_KEY_ISO_Level3_Shift:
  case IBUS_KEY_ISO_Level5_Shift:
  case IBUS_KEY_Num_Lock:
  case IBUS_KEY_Mode_switch:
    return true;
  default:
    return false;
  }
}

HookKeyPress press_of(guint keyval, guint state) {
  HookKeyPress p;
  p.shift = (state & IBUS_SHIFT_MASK) != 0;
  p.control_or_alt = (state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK)) != 0;
  if (keyval >= 'a' && keyval <= 'z') {
    p.key = HookKey::letter;
    p.character = static_cast<char>(keyval);
  } else if (keyval >= 'A' && keyval <= 'Z') {
    // Caps Lock alone gives capitals too; only Shift makes a capital letter.
    p.key = HookKey::letter;
    p.character = static_cast<char>(keyval - 'A' + 'a');
  } else if (keyval >= '0' && keyval <= '9') {
    p.key = HookKey::digit;
    p.character = static_cast<char>(keyval);
  } else {
    switch (keyval) {
    case IBUS_KEY_BackSpace:
      p.key = HookKey::backspace;
      break;
    case IBUS_KEY_Return:
      p.key = HookKey::enter;
      break;
    case IBUS_KEY_space:
      p.key = HookKey::space;
      break;
    case IBUS_KEY_Escape:
      p.key = HookKey::escape;
      break;
    case IBUS_KEY_Up:
      p.key = HookKey::up;
      break;
    case IBUS_KEY_Down:
      p.key = HookKey::down;
      break;
    case IBUS_KEY_grave:
    case IBUS_KEY_asciitilde:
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
