#include "shell/page_commands.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "shell/page_commands/rows.h"
#include "shell/permissions.h"
#include "support/log.h"
#include "support/runtime.h"

namespace tovk {

namespace {

constexpr std::string_view kTarget = "tovk_lib::commands";

// Every module's rows. A module with commands adds its list here.
constexpr std::array kModules = {
    page_commands::state_rows, page_commands::ai_rows,       page_commands::voice_rows,
    page_commands::shell_rows, page_commands::phonetic_rows, page_commands::framework_rows,
};

// All rows sorted by name, built once. Two rows of one name are a programming error that
// the table's test catches; the lookup then finds either.
const std::vector<const CommandRow *> &sorted_rows() {
  static const std::vector<const CommandRow *> rows = [] {
    std::vector<const CommandRow *> all;
    for (auto rows_of : kModules)
      for (const CommandRow &row : rows_of())
        all.push_back(&row);
    std::ranges::sort(all, {}, &CommandRow::name);
    return all;
  }();
  return rows;
}

std::string stray_failure(std::string_view name, std::string_view what) {
  TOVK_LOG_ERROR(kTarget, "Command {} failed unexpectedly: {}", name, what);
  return fmt::format("Command {} failed unexpectedly: {}", name, what);
}

// A body's answer, with anything it throws turned into an error answer.
template <class F> CommandAnswer guarded(std::string_view name, F &&body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception &e) {
    return std::unexpected(stray_failure(name, e.what()));
  } catch (...) {
    return std::unexpected(stray_failure(name, "unknown exception"));
  }
}

// Sends `answer`, keeping a throwing responder from escaping into the caller.
void send(std::string_view name, const host::CommandReply &reply, CommandAnswer answer) noexcept {
  try {
    reply(std::move(answer));
  } catch (const std::exception &e) {
    TOVK_LOG_ERROR(kTarget, "Could not answer command {}: {}", name, e.what());
  } catch (...) {
    TOVK_LOG_ERROR(kTarget, "Could not answer command {}", name);
  }
}

// A replying body may answer from another thread after a throw: the first answer wins,
// so it is never answered twice.
void run_replying(const CommandRow &row, ReplyingBody body, const host::CommandCall &call,
                  const host::CommandReply &reply, const CommandServices &services) noexcept {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  const std::string_view name = row.name;
  host::CommandReply once = [answered, reply, name](CommandAnswer answer) {
    if (!answered->exchange(true))
      send(name, reply, std::move(answer));
  };
  CommandAnswer failure = guarded(name, [&]() -> CommandAnswer {
    body(call, once, services);
    return nlohmann::json(nullptr);
  });
  if (!failure)
    once(std::move(failure));
}

} // namespace

void run_command_row(const CommandRow &row, const host::CommandCall &call,
                     const host::CommandReply &reply, const CommandServices &services) noexcept {
  if (const auto *answering = std::get_if<AnsweringBody>(&row.body)) {
    send(row.name, reply, guarded(row.name, [&] { return (*answering)(call, services); }));
    return;
  }
  run_replying(row, std::get<ReplyingBody>(row.body), call, reply, services);
}

const CommandRow *find_command(std::string_view name) noexcept {
  const auto &rows = sorted_rows();
  auto it = std::ranges::lower_bound(rows, name, {}, &CommandRow::name);
  return it != rows.end() && (*it)->name == name ? *it : nullptr;
}

std::span<const CommandRow *const> command_rows() noexcept {
  return sorted_rows();
}

std::string command_not_found(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

bool is_framework_command(std::string_view command) {
  return command.find(':') != std::string_view::npos;
}

bool dispatch_command(host::CommandCall &call, host::CommandReply &reply,
                      const CommandServices &services) {
  const CommandRow *row = find_command(call.command);
  if (is_framework_command(call.command)) {
    const std::string_view full = call.command;
    const auto colon = full.find(':');
    if (!shell::framework_command_allowed(call.window_label, full.substr(0, colon),
                                          full.substr(colon + 1))) {
      send(full, reply,
           std::unexpected(
               fmt::format("Command {} not allowed on window {}", full, call.window_label)));
      return true;
    }
    if (!row) {
      send(full, reply, std::unexpected(fmt::format("Command {} is not available", full)));
      return true;
    }
  }
  if (!row)
    return false;
  if (row->run == CommandRun::inline_on_loop) {
    run_command_row(*row, call, reply, services);
    return true;
  }
  // The loop thread only finds the row and spawns; the task reads the arguments.
  rt::spawn([row, call = std::move(call), reply = std::move(reply), &services] {
    run_command_row(*row, call, reply, services);
  });
  return true;
}

void answer_command(host::CommandCall call, host::CommandReply reply,
                    const CommandServices &services) {
  if (!dispatch_command(call, reply, services))
    reply(std::unexpected(command_not_found(call.command)));
}

} // namespace tovk
