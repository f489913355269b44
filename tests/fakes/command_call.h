#pragma once
// Calls a row of the command table from a module's test, as a page's call reaches it: the
// arguments read by the row's readers, then the typed function. A shell of fakes stands in
// where the test has none; the voice rows act on the test's own windows and sessions.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/page_commands.h"
#include "voice/voice_session.h"

namespace tovk::fakes {

using CommandResult = std::expected<nlohmann::json, std::string>;

class CommandScope {
public:
  // Over a shell of fakes of its own.
  CommandScope();
  // Over the windows, monitors, events, clock, sessions and settings of `voice`.
  explicit CommandScope(const voice::VoiceServices &voice);
  // Over these windows and monitors.
  CommandScope(host::WindowHost &windows, host::Monitors &monitors);
  ~CommandScope();
  CommandScope(const CommandScope &) = delete;
  CommandScope &operator=(const CommandScope &) = delete;

  // Runs the row `name` on this thread (a spawned one too) with `args` from window `label`
  // and gives its answer; a row that answers later is waited for, at most 10 s.
  CommandResult call(std::string_view name, nlohmann::json args = nlohmann::json::object(),
                     std::string_view label = "main");

  struct Parts;

private:
  std::unique_ptr<Parts> parts_;

public:
  // What the rows act on; the test sets the AI, voice and speech services it needs.
  CommandServices &services;
};

// The AI flows' row `name` with `ai` as their services.
CommandResult call_ai_command(const ai::AiServices &ai, std::string_view name,
                              nlohmann::json args = nlohmann::json::object(),
                              std::string_view label = "main");

// The same for a row that answers later: `answer` gets each answer, perhaps after this
// returns.
void start_ai_command(const ai::AiServices &ai, std::string_view name, nlohmann::json args,
                      std::function<void(CommandResult)> answer);

} // namespace tovk::fakes
