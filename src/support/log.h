#pragma once
// The program's one leveled logger (spdlog underneath). Every record carries a
// target (the module path: "tovk_lib", "tovk_lib::commands", ...), the source file
// and line. Never log the API key, clipboard contents, captured text or typed keys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace tovk::log {

enum class Level : std::uint8_t { trace, debug, info, warn, error, off };

// Reads the filter from the environment variable TOVK_LOG; "info" when it is unset
// or empty. Safe to call more than once (the last call wins). Any thread.
void init_from_env();

// Filter syntax: comma-separated directives, each "LEVEL" (the default) or
// "TARGET=LEVEL" (applies to TARGET and to targets below it, "TARGET::..."; the
// longest matching target wins); a bare "TARGET" means trace for it. Levels are
// trace, debug, info, warn, error, off (any case). Unknown parts are ignored.
// Examples: "info", "tovk_lib::commands=debug,warn".
void set_filter(std::string_view spec);

// Whether a record of `level` for `target` would be written. Cheap; any thread.
bool enabled(Level level, std::string_view target);

// Writes one record (no filtering: use the macros). Any thread.
void write(Level level, std::string_view target, const char *file, int line,
           std::string_view message);

// While alive, records that pass the filter are also kept here, so tests can
// check what was logged. One capture at a time; any thread may log meanwhile.
struct Record {
  Level level;
  std::string target;
  std::string message;
  std::string file;
  int line;
};
class Capture {
public:
  Capture();
  ~Capture();
  Capture(const Capture &) = delete;
  Capture &operator=(const Capture &) = delete;
  std::vector<Record> records() const;
  // Whether some record has this level, target and exact message.
  bool contains(Level level, std::string_view target, std::string_view message) const;
};

} // namespace tovk::log

#define TOVK_LOG_AT(level, target, ...)                                                            \
  do {                                                                                             \
    if (::tovk::log::enabled(level, target))                                                       \
      ::tovk::log::write(level, target, __FILE__, __LINE__, ::fmt::format(__VA_ARGS__));           \
  } while (0)
#define TOVK_LOG_TRACE(target, ...) TOVK_LOG_AT(::tovk::log::Level::trace, target, __VA_ARGS__)
#define TOVK_LOG_DEBUG(target, ...) TOVK_LOG_AT(::tovk::log::Level::debug, target, __VA_ARGS__)
#define TOVK_LOG_INFO(target, ...) TOVK_LOG_AT(::tovk::log::Level::info, target, __VA_ARGS__)
#define TOVK_LOG_WARN(target, ...) TOVK_LOG_AT(::tovk::log::Level::warn, target, __VA_ARGS__)
#define TOVK_LOG_ERROR(target, ...) TOVK_LOG_AT(::tovk::log::Level::error, target, __VA_ARGS__)
