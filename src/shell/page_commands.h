#pragma once
// The one router of the pages' commands and the one command table behind it.
//
// A command is one row: its name, where its body runs and the body, which names the typed
// function and its argument readers (shell/command_row.h). Inline bodies run at once on the
// loop thread; spawned ones get the whole request moved into a task on the async runtime,
// whose body reads the arguments and answers later. Every request taken is answered
// exactly once, with a JSON value (null for no result) or the error text.
//
// The framework's own commands ("group:command") are rows of the same table; only the
// declared windows may call them, and only those in the permission set
// (shell/permissions.h): any other call is refused with "Command {name} not allowed on
// window {label}", and an allowed name without a row answers "Command {name} is not
// available".
//
// The rows are grouped by the module they serve, one file each under page_commands/.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "ai/transform.h"
#include "global_phonetic/typing.h"
#include "host/autostart.h"
#include "host/ipc.h"
#include "host/notifier.h"
#include "host/system_typing.h"
#include "host/url_opener.h"
#include "phonetic/engine_worker.h"
#include "shell/windows.h"
#include "speech_bridge/launcher.h"
#include "state/settings_save.h"
#include "voice/commit.h"
#include "voice/dictation.h"

namespace tovk {

// What the command bodies need of the program. Everything referenced, here and in `ai`,
// outlives every spawned task (start-up stops the runtime before dropping them).
struct CommandServices {
  shell::ShellServices &shell;
  ai::AiServices ai;
  // How voice and dictation text reaches its target application.
  voice::VoiceDelivery voice_delivery{};
  // The dictation screen's session slot; none: its commands answer NO_DICTATION.
  voice::DictationSessions *dictation = nullptr;
  // The hidden speech browser and its bridge; none: the web speech commands answer
  // speech::NO_SPEECH_BROWSER.
  speech::SpeechServices *speech = nullptr;
  // The input engine and system-wide typing: the program's own unless a test gives others.
  phonetic::PhoneticEngineService *engine = &phonetic::phonetic_engine();
  global_phonetic::PhoneticTyping *typing = &global_phonetic::phonetic_typing();
  // The caret of the application in front, for the phonetic popup; may be null.
  host::CaretLocator *caret = nullptr;
  // The framework commands' services; none: their commands are not available. The
  // clipboard is the AI flows' (ai.clipboard).
  host::LaunchAtLogin *launch_at_login = nullptr;
  host::UrlOpener *url_opener = nullptr;
  host::Notifier *notifier = nullptr;
};

// A body's answer; objects keep the order their members were written in.
using CommandAnswer = std::expected<host::AnswerValue, std::string>;

enum class CommandRun : std::uint8_t {
  inline_on_loop, // on the loop thread, answered before the router returns
  spawned,        // as a task on the async runtime
};

// A body that gives its answer back. A stray exception becomes an error answer.
using AnsweringBody = CommandAnswer (*)(const host::CommandCall &call,
                                        const CommandServices &services);
// A body that answers through `reply` itself, perhaps later and from another thread. Only
// its first answer is sent; one that throws before answering gets an error answer.
using ReplyingBody = void (*)(const host::CommandCall &call, const host::CommandReply &reply,
                              const CommandServices &services);

struct CommandRow {
  std::string_view name;
  CommandRun run;
  std::variant<AnsweringBody, ReplyingBody> body;
};

// The row of exactly this name (case-sensitive, whole name), or null. Allocates nothing.
// Any thread.
const CommandRow *find_command(std::string_view name) noexcept;
// Every row, sorted by name. Any thread.
std::span<const CommandRow *const> command_rows() noexcept;

// Runs `row`'s body on this thread and answers through `reply`: what dispatch_command does
// with a row, inline or inside the spawned task. A body that throws is answered "Command
// {name} failed unexpectedly: {what}" (and logged); a replying body is answered once.
void run_command_row(const CommandRow &row, const host::CommandCall &call,
                     const host::CommandReply &reply, const CommandServices &services) noexcept;

// "Command {} not found", the name as sent.
std::string command_not_found(std::string_view name);

// Takes the request when its name has a row: inline bodies answer before this returns,
// spawned ones get `call` and `reply` moved into their task (both are then moved from).
// A framework command the calling window may not call, or one without a row, is answered
// here. Returns false, leaving `call` and `reply` untouched and unanswered, for any other
// name.
// Never throws. Loop thread (inline bodies issue window operations directly).
bool dispatch_command(host::CommandCall &call, host::CommandReply &reply,
                      const CommandServices &services);

// Whether `command` is named as a framework command ("group:command"); the program's own
// command names never hold ':'. Pure.
bool is_framework_command(std::string_view command);

// Every call a page makes: dispatch_command, answering the names it does not take with
// command_not_found. Loop thread.
void answer_command(host::CommandCall call, host::CommandReply reply,
                    const CommandServices &services);

} // namespace tovk
