// Commands of the voice input sessions.
#include "shell/page_commands/rows.h"
#include "voice/voice_session.h"

namespace tovk::page_commands {

namespace {

using host::CommandCall;

CommandAnswer open_voice_input_body(const CommandCall &call, const CommandServices &services) {
  auto voice = services.shell.voice();
  return voice::open_voice_input_command(voice, call.args);
}

CommandAnswer cancel_voice_input_body(const CommandCall &call, const CommandServices &services) {
  auto voice = services.shell.voice();
  return voice::cancel_voice_input_command(voice, call.args);
}

constexpr auto kInline = CommandRun::inline_on_loop;

constexpr CommandRow kRows[] = {
    {"open_voice_input", kInline, open_voice_input_body},
    {"cancel_voice_input", kInline, cancel_voice_input_body},
};

} // namespace

std::span<const CommandRow> voice_rows() {
  return kRows;
}

} // namespace tovk::page_commands
