#include "host/window_host.h"

#include <future>
#include <memory>

#include <fmt/format.h>

namespace tovk::host {

namespace {

std::string not_found(std::string_view label) {
  return fmt::format("Window {} not found", label);
}

constexpr std::string_view kLoopGone = "The event loop has stopped.";

} // namespace

bool is_valid_window_label(std::string_view label) {
  if (label.empty() || label.front() == '-' || label.back() == '-')
    return false;
  char previous = 0;
  for (char c : label) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word && c != '-')
      return false;
    if (c == '-' && previous == '-')
      return false;
    previous = c;
  }
  return true;
}

template <class T> T WindowHost::on_loop(std::function<T()> op, T if_dropped) {
  if (loop_.on_loop_thread())
    return op();
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> answer = promise->get_future();
  // The task must own the promise alone: when the loop drops it unrun, the promise breaks
  // and the wait below ends.
  loop_.post([promise = std::move(promise), op = std::move(op)] { promise->set_value(op()); });
  try {
    return answer.get();
  } catch (const std::future_error &) {
    return if_dropped; // the loop ended before the task ran
  }
}

std::optional<WindowDef> WindowHost::find(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end())
    return std::nullopt;
  return it->second;
}

std::expected<void, std::string> WindowHost::declare(WindowDef def) {
  if (!is_valid_window_label(def.label))
    return std::unexpected(fmt::format("Invalid window label \"{}\"", def.label));
  {
    std::lock_guard lock(mutex_);
    if (!windows_.emplace(def.label, def).second)
      return std::unexpected(fmt::format("Window {} is already declared", def.label));
  }
  using Result = std::expected<void, std::string>;
  Result made = on_loop<Result>([this, &def] { return do_declare(def); },
                                std::unexpected(std::string(kLoopGone)));
  if (!made) {
    std::lock_guard lock(mutex_);
    windows_.erase(def.label);
  }
  return made;
}

std::expected<void, std::string> WindowHost::show(std::string_view label) {
  auto def = find(label);
  if (!def)
    return std::unexpected(not_found(label));
  using Result = std::expected<void, std::string>;
  return on_loop<Result>([this, &def] { return do_show(*def); },
                         std::unexpected(std::string(kLoopGone)));
}

std::expected<void, std::string> WindowHost::hide(std::string_view label) {
  auto def = find(label);
  if (!def)
    return std::unexpected(not_found(label));
  using Result = std::expected<void, std::string>;
  return on_loop<Result>([this, &def] { return do_hide(*def); },
                         std::unexpected(std::string(kLoopGone)));
}

bool WindowHost::is_visible(std::string_view label) {
  auto def = find(label);
  if (!def)
    return false;
  return on_loop<bool>([this, &def] { return do_is_visible(*def); }, false);
}

bool WindowHost::exists(std::string_view label) const {
  return find(label).has_value();
}

std::vector<std::string> WindowHost::labels() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(windows_.size());
  for (const auto &[label, def] : windows_)
    out.push_back(label);
  return out;
}

void WindowHost::set_event_handler(WindowEventHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void WindowHost::forget(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end())
    windows_.erase(it);
}

WindowEventAnswer WindowHost::notify(const WindowEvent &event) {
  WindowEventHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = handler_;
  }
  if (!handler)
    return {};
  return handler(event);
}

} // namespace tovk::host
