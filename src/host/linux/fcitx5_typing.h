#pragma once
// System-wide typing on desktops whose input method framework is Fcitx5: the program's
// engine is an addon Fcitx5 loads into its own process (tovra-fcitx5.so, installed for the
// user under $XDG_DATA_HOME/fcitx5/ at run time), which hands each key to the program over
// a socket in the user's runtime folder and shows or commits what the program answers.
// Switching typing on selects the engine through Fcitx5's controller on the session bus;
// switching it off (and the program's end, and the next start after a crash) selects the
// user's own input method again.
#include <optional>

#include "host/system_typing.h"

namespace tovk::host::linux_host {

class Fcitx5Typing;

// The process's side of the engine, serving its socket from first use. Any thread.
Fcitx5Typing &fcitx5_typing();

// Whether Fcitx5 runs for this session and offers the engine: installs (or updates) the
// addon for the user and has Fcitx5 take it in. Bounded. Any thread.
bool fcitx5_available(Fcitx5Typing &fcitx);

// At start, where Fcitx5 runs: installs the addon for the user in the background and, where
// an earlier run ended (was killed) while typing held Fcitx5, selects the user's own input
// method again. Any thread.
void fcitx5_prepare();

TypingHookFactory fcitx5_typing_hook_factory(Fcitx5Typing &fcitx);
KeystrokeInjectorFactory fcitx5_injector_factory(Fcitx5Typing &fcitx);

// The caret the application in front reported to Fcitx5 (screen pixels), if any.
std::optional<CaretRect> fcitx5_caret(Fcitx5Typing &fcitx);

} // namespace tovk::host::linux_host
