#pragma once
// Child processes started from an argument vector, never through a shell. Standard
// input, output and error are inherited. Thread-safe.
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovk::host {

struct SpawnRequest {
  std::filesystem::path program; // an absolute path, or a name looked up in PATH
  std::vector<std::string> args; // after the program's own name
  // The child is killed when this program ends, however it ends (a crash or SIGKILL too),
  // so that it never runs on without it.
  bool end_with_program = false;
};

class ChildProcess {
public:
  // Dropping a handle does not end the process; the back-end reaps it when it exits.
  virtual ~ChildProcess() = default;

  virtual long pid() const = 0;

  // Asks the process to end (SIGTERM / TerminateProcess); `force` ends it at once
  // (SIGKILL). A process that has already ended is a success.
  virtual std::expected<void, std::string> kill(bool force) = 0;

  // Waits at most `bound` for the process to end: its exit code (128 + signal number when a
  // signal ended it), or none when it still runs after `bound`. Blocks the caller.
  virtual std::expected<std::optional<int>, std::string>
  wait_for(std::chrono::milliseconds bound) = 0;

  // kill(false), then wait_for(grace); when it still runs, kill(true) and wait again.
  // Error only when it cannot be stopped at all.
  std::expected<int, std::string> stop(std::chrono::milliseconds grace) {
    if (auto asked = kill(false); !asked)
      return std::unexpected(asked.error());
    auto ended = wait_for(grace);
    if (!ended)
      return std::unexpected(ended.error());
    if (*ended)
      return **ended;
    if (auto forced = kill(true); !forced)
      return std::unexpected(forced.error());
    ended = wait_for(grace);
    if (!ended)
      return std::unexpected(ended.error());
    if (!*ended)
      return std::unexpected(std::string("The process did not stop."));
    return **ended;
  }
};

class ProcessLauncher {
public:
  virtual ~ProcessLauncher() = default;

  // Starts `request.program` with `request.args`. Errors: "No program to start." for an
  // empty path; "Could not start {program}: {reason}".
  std::expected<std::unique_ptr<ChildProcess>, std::string> spawn(const SpawnRequest &request) {
    if (request.program.empty())
      return std::unexpected(std::string("No program to start."));
    return do_spawn(request);
  }

protected:
  virtual std::expected<std::unique_ptr<ChildProcess>, std::string>
  do_spawn(const SpawnRequest &request) = 0;
};

} // namespace tovk::host
