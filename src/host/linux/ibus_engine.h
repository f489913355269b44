#pragma once
// System-wide typing through the desktop's IBus: an engine this process registers with
// ibus-daemon at run time (a factory, a component and an engine description sent over the
// bus; nothing installed), served on a thread of its own ("phonetic-ibus") with its own
// main context, so that a key typed in one of this program's own windows (an IBus client
// too) never waits on the loop that is handling it.
//
// The engine stays registered while the program runs: while typing is off it passes every
// key untouched. Switching typing on makes it the desktop's engine; the user choosing
// another input source switches typing off. After ibus-daemon restarts it registers again.
#include <functional>
#include <memory>

#include "host/system_typing.h"

namespace tovk::host::linux_host {

class IbusTyping;

// The process's engine, connected and registered on first use. Any thread.
IbusTyping &ibus_typing();

// At start: where an earlier run ended (was killed) while typing held the daemon's input
// source, reaches the daemon and selects the user's own source again. Any thread.
void ibus_mend_input_source();

// Whether an ibus-daemon runs for this session and took the engine. Waits for the first
// connection (bounded). Any thread.
bool ibus_available(IbusTyping &ibus);

// The hook (keys from the engine) and the injector (preedit, commits and forwarded keys
// to the application that has the engine's focus). Any thread.
TypingHookFactory ibus_typing_hook_factory(IbusTyping &ibus);
KeystrokeInjectorFactory ibus_injector_factory(IbusTyping &ibus);

// The caret the application in front reported to the engine (screen pixels); none while
// typing does not go through IBus or no application reported one.
std::optional<CaretRect> ibus_caret(IbusTyping &ibus);

// Calls `fn` (on the engine's thread, without waiting on it) each time the engine gets
// registered with a daemon, until it is replaced; an empty one ends the calls. Any thread.
void ibus_on_registered(IbusTyping &ibus, std::function<void()> fn);

} // namespace tovk::host::linux_host
