#pragma once
// The command table's rows, one list per module they serve. A new module adds its list
// here and in kModules (page_commands.cpp); a new command adds one row to its module's file.
#include <span>

#include "shell/page_commands.h"

namespace tovk::page_commands {

std::span<const CommandRow> state_rows();
std::span<const CommandRow> ai_rows();
std::span<const CommandRow> voice_rows();
std::span<const CommandRow> shell_rows();
std::span<const CommandRow> phonetic_rows();
std::span<const CommandRow> framework_rows();

} // namespace tovk::page_commands
