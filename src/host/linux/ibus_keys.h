#pragma once
// What the engine reads from a key IBus hands it: the hook's view of the key, the character
// it types, whether it edits the text before the caret, and the modifiers.
#include <ibus.h>

#include "host/system_typing.h"

namespace tovk::host::linux_host {

// Evdev's Enter, as IBus numbers hardware keys.
inline constexpr guint kReturnKeycode = 28;

// The character a key types as text, or 0: keys with Control or Alt, and keys that type no
// character (or a control character), are keys.
char32_t character_of(guint keyval, guint state);

// Keys that change the text before the caret or move the caret in a text field, and so
// leave a sign in the text the client reports (or make it reset the engine) once they take
// effect. Others (Escape, Control+S) may change nothing there.
bool edits_text(guint keyval, guint state);

// Modifiers that start a shortcut or a window switch (Alt+Tab), which may take the focus
// away before the engine hears of it.
bool starts_shortcut(guint keyval);

bool is_modifier(guint keyval);

// The key as the typing hook decides on it.
HookKeyPress press_of(guint keyval, guint state);

} // namespace tovk::host::linux_host
