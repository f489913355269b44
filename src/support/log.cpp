#include "support/log.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace tovk::log {

namespace {

struct Directive {
  std::string target; // empty: the default
  Level level;
};

struct Filter {
  Level fallback = Level::info;
  std::vector<Directive> directives; // longest target first
  Level most_verbose = Level::info;
};

std::atomic<std::shared_ptr<const Filter>> &filter_slot() {
  // Never destroyed, like the logger below.
  static auto &slot =
      *new std::atomic<std::shared_ptr<const Filter>>{std::make_shared<const Filter>()};
  return slot;
}

std::optional<Level> parse_level(std::string_view s) {
  std::string lower(s);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "trace")
    return Level::trace;
  if (lower == "debug")
    return Level::debug;
  if (lower == "info")
    return Level::info;
  if (lower == "warn" || lower == "warning")
    return Level::warn;
  if (lower == "error")
    return Level::error;
  if (lower == "off")
    return Level::off;
  return std::nullopt;
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

spdlog::level::level_enum to_spdlog(Level l) {
  switch (l) {
  case Level::trace:
    return spdlog::level::trace;
  case Level::debug:
    return spdlog::level::debug;
  case Level::info:
    return spdlog::level::info;
  case Level::warn:
    return spdlog::level::warn;
  case Level::error:
    return spdlog::level::err;
  case Level::off:
    return spdlog::level::off;
  }
  return spdlog::level::off;
}

// The logger and the capture state are never destroyed: background threads may still log
// while the process exits and static objects are torn down.
std::shared_ptr<spdlog::logger> &logger() {
  static auto &l = *new std::shared_ptr<spdlog::logger>([] {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto lg = std::make_shared<spdlog::logger>("tovk", sink);
    lg->set_pattern("[%Y-%m-%dT%H:%M:%S.%eZ %^%l%$ %v", spdlog::pattern_time_type::utc);
    lg->set_level(spdlog::level::trace);
    lg->flush_on(spdlog::level::warn);
    return lg;
  }());
  return l;
}

struct CaptureState {
  std::mutex mutex;
  bool active = false;
  std::vector<Record> records;
};
CaptureState &capture_state() {
  static auto &s = *new CaptureState;
  return s;
}

bool target_matches(std::string_view directive, std::string_view target) {
  if (!target.starts_with(directive))
    return false;
  return target.size() == directive.size() || target.substr(directive.size()).starts_with("::");
}

} // namespace

void set_filter(std::string_view spec) {
  auto f = std::make_shared<Filter>();
  bool have_fallback = false;
  while (!spec.empty()) {
    const auto comma = spec.find(',');
    const std::string_view part = trim_ascii(spec.substr(0, comma));
    spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
    if (part.empty())
      continue;
    const auto eq = part.find('=');
    if (eq == std::string_view::npos) {
      if (auto l = parse_level(part)) {
        f->fallback = *l;
        have_fallback = true;
      } else {
        f->directives.push_back({std::string(part), Level::trace});
      }
      continue;
    }
    auto l = parse_level(trim_ascii(part.substr(eq + 1)));
    const auto target = trim_ascii(part.substr(0, eq));
    if (!l || target.empty())
      continue;
    f->directives.push_back({std::string(target), *l});
  }
  // Without any level of its own, a filter naming only targets shows errors elsewhere.
  if (!have_fallback && !f->directives.empty())
    f->fallback = Level::error;
  std::ranges::stable_sort(f->directives, [](const Directive &a, const Directive &b) {
    return a.target.size() > b.target.size();
  });
  f->most_verbose = f->fallback;
  for (const auto &d : f->directives)
    f->most_verbose = std::min(f->most_verbose, d.level);
  filter_slot().store(std::move(f));
}

void init_from_env() {
  const char *env = std::getenv("TOVK_LOG");
  set_filter(env && *env ? std::string_view(env) : std::string_view("info"));
}

bool enabled(Level level, std::string_view target) {
  if (level == Level::off)
    return false;
  const auto f = filter_slot().load();
  if (level < f->most_verbose)
    return false;
  for (const auto &d : f->directives)
    if (target_matches(d.target, target))
      return level >= d.level;
  return level >= f->fallback;
}

void write(Level level, std::string_view target, const char *file, int line,
           std::string_view message) {
  if (level == Level::off)
    return;
  {
    auto &c = capture_state();
    std::lock_guard lock(c.mutex);
    if (c.active)
      c.records.push_back(
          {level, std::string(target), std::string(message), file ? file : "", line});
  }
  logger()->log(spdlog::source_loc{file, line, ""}, to_spdlog(level), "{} {}:{}] {}", target,
                file ? file : "?", line, message);
}

Capture::Capture() {
  auto &c = capture_state();
  std::lock_guard lock(c.mutex);
  c.active = true;
  c.records.clear();
}

Capture::~Capture() {
  auto &c = capture_state();
  std::lock_guard lock(c.mutex);
  c.active = false;
  c.records.clear();
}

std::vector<Record> Capture::records() const {
  auto &c = capture_state();
  std::lock_guard lock(c.mutex);
  return c.records;
}

bool Capture::contains(Level level, std::string_view target, std::string_view message) const {
  auto &c = capture_state();
  std::lock_guard lock(c.mutex);
  return std::ranges::any_of(c.records, [&](const Record &r) {
    return r.level == level && r.target == target && r.message == message;
  });
}

} // namespace tovk::log
