#pragma once
// The command table's rows, one list per module they serve. A new module adds its list
// here and in kModules (page_commands.cpp); a new command adds one row to its module's file.
#include <expected>
#include <span>
#include <string>

#include "shell/page_commands.h"

namespace tovk::page_commands {

std::span<const CommandRow> state_rows();
std::span<const CommandRow> ai_rows();
std::span<const CommandRow> voice_rows();
std::span<const CommandRow> shell_rows();
std::span<const CommandRow> phonetic_rows();

// The bodies that hand back JSON text: the page gets it as a value.
CommandAnswer from_json_text(std::expected<std::string, std::string> text);
// null, or the failure's text.
CommandAnswer null_or_error(std::expected<void, std::string> done);

} // namespace tovk::page_commands
