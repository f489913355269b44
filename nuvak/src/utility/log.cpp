#include "utility/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace nuvak {
namespace {

std::atomic<LogHook> g_hook{nullptr};

std::string_view level_name(LogLevel level) {
  switch (level) {
  case LogLevel::Error:
    return "error";
  case LogLevel::Warn:
    return "warn";
  case LogLevel::Info:
    return "info";
  case LogLevel::Debug:
    return "debug";
  }
  return "error";
}

} // namespace

void set_log_hook(LogHook hook) {
  g_hook.store(hook);
}

void log_message(LogLevel level, std::string_view message) {
  if (LogHook hook = g_hook.load()) {
    hook(level, message);
    return;
  }
  const std::string_view name = level_name(level);
  std::fprintf(stderr, "[nuvak %.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(message.size()), message.data());
}

void fatal_error(std::string_view message) {
  log_message(LogLevel::Error, message);
  std::fflush(stderr);
  std::abort();
}

} // namespace nuvak
