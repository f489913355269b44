#pragma once
// Key names of the program (W3C codes) as X keysyms, and the modifier masks of the
// server's current modifier map.
#include <cstdint>
#include <string_view>

#include <X11/Xlib.h>

#include "host/system_typing.h"

namespace tovk::host::linux_host {

// NoSymbol for a code without an X keysym.
KeySym keysym_for_code(std::string_view code);

struct ModifierMasks {
  unsigned alt = Mod1Mask;
  unsigned super = Mod4Mask;
  unsigned num_lock = Mod2Mask;
};

// Reads which ModN bits hold Alt, Super and Num Lock; the usual bits when a key is not
// in the map.
ModifierMasks read_modifier_masks(Display *display);

// The X modifier state of the program's Modifier bits.
unsigned x11_state_for(std::uint8_t modifiers, const ModifierMasks &masks);

// The key as the typing hook decides on it, from an X keysym and X modifier state, as both
// input method frameworks report keys.
HookKeyPress hook_press_of(std::uint32_t keysym, std::uint32_t state);

} // namespace tovk::host::linux_host
