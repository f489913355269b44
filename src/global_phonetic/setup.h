#pragma once
// Start-up's part of system-wide typing.
#include "host/event_emitter.h"
#include "host/system_typing.h"

namespace tovk::global_phonetic {

// Gives typing its hook, its injector, the engine worker's quick path and the pages' event
// channel, which must outlive it. Setup, once, after the worker was started (without it
// typing shows no candidates and types the Roman text).
void init_phonetic_typing(host::EventEmitter &events, host::TypingHookFactory hook,
                          host::KeystrokeInjectorFactory injector);

} // namespace tovk::global_phonetic
