#include "host/linux/ibus_keys.h"

#include "host/linux/x11_keys.h"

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
  return hook_press_of(keyval, state);
}

} // namespace tovk::host::linux_host
