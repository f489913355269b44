#pragma once
// The engine's only logging: a hook the program may point at its own logger (standard error
// until then). The engine never logs typed text.
#include <string_view>

namespace nuvak {

enum class LogLevel { Error, Warn, Info, Debug };

using LogHook = void (*)(LogLevel level, std::string_view message);

// Installs the hook (nullptr restores standard error). Call before engines are built.
void set_log_hook(LogHook hook);

void log_message(LogLevel level, std::string_view message);

// Broken built-in data or a broken invariant: logs the message as an error and aborts.
[[noreturn]] void fatal_error(std::string_view message);

} // namespace nuvak
