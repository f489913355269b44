#include "host/window_host.h"

#include <fmt/format.h>

namespace tovk::host {

namespace {

std::string not_supported(std::string_view what) {
  return fmt::format("Window operation {} is not supported", what);
}

constexpr std::string_view kLoopGone = "The event loop has stopped.";

} // namespace

std::string window_not_found(std::string_view label) {
  return fmt::format("Window {} not found", label);
}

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

std::optional<WindowDef> WindowHost::find(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end())
    return std::nullopt;
  return it->second;
}

template <class T, class Op>
std::expected<T, std::string> WindowHost::with_window(std::string_view label, Op op) {
  using Answer = std::expected<T, std::string>;
  auto def = find(label);
  if (!def)
    return std::unexpected(window_not_found(label));
  return call_on_loop<Answer>(
      loop_,
      [this, &def, &op]() -> Answer {
        // The window may have gone while the call waited for the loop.
        if (!exists(def->label))
          return std::unexpected(window_not_found(def->label));
        return op(*def);
      },
      std::unexpected(std::string(kLoopGone)));
}

WindowHost::Result WindowHost::declare(WindowDef def) {
  if (!is_valid_window_label(def.label))
    return std::unexpected(fmt::format("Invalid window label \"{}\"", def.label));
  {
    std::lock_guard lock(mutex_);
    if (!windows_.emplace(def.label, def).second)
      return std::unexpected(fmt::format("Window {} is already declared", def.label));
  }
  Result made = call_on_loop<Result>(
      loop_, [this, &def] { return do_declare(def); }, std::unexpected(std::string(kLoopGone)));
  if (!made) {
    std::lock_guard lock(mutex_);
    windows_.erase(def.label);
  }
  return made;
}

WindowHost::Result WindowHost::show(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) { return do_show(d); });
}
WindowHost::Result WindowHost::hide(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) -> Result {
    Result done = do_hide(d);
    if (done)
      (void)notify({d.label, WindowEventKind::hidden});
    return done;
  });
}
WindowHost::Result WindowHost::focus(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) { return do_focus(d); });
}
WindowHost::Result WindowHost::minimize(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) { return do_minimize(d); });
}
WindowHost::Result WindowHost::unminimize(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) { return do_unminimize(d); });
}
WindowHost::Result WindowHost::center(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) { return do_center(d); });
}
WindowHost::Result WindowHost::set_size(std::string_view label, Size size, Unit unit) {
  if (size.width <= 0 || size.height <= 0)
    return std::unexpected(fmt::format("Invalid window size {} x {}", size.width, size.height));
  return with_window<void>(
      label, [this, size, unit](const WindowDef &d) { return do_set_size(d, size, unit); });
}
WindowHost::Result WindowHost::set_position(std::string_view label, Point position, Unit unit) {
  return with_window<void>(label, [this, position, unit](const WindowDef &d) {
    return do_set_position(d, position, unit);
  });
}
WindowHost::Result WindowHost::start_dragging(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) { return do_start_dragging(d); });
}
WindowHost::Result WindowHost::toggle_maximize(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) { return do_toggle_maximize(d); });
}
WindowHost::Result WindowHost::set_theme(std::string_view label, std::optional<WindowTheme> theme) {
  return with_window<void>(label,
                           [this, theme](const WindowDef &d) { return do_set_theme(d, theme); });
}
WindowHost::Result WindowHost::destroy(std::string_view label) {
  return with_window<void>(label, [this](const WindowDef &d) -> Result {
    Result done = do_destroy(d);
    if (done) {
      forget(d.label);
      (void)notify({d.label, WindowEventKind::hidden});
    }
    return done;
  });
}

std::expected<bool, std::string> WindowHost::visibility(std::string_view label) {
  return with_window<bool>(label, [this](const WindowDef &d) -> std::expected<bool, std::string> {
    return do_is_visible(d);
  });
}
std::expected<Size, std::string> WindowHost::inner_size(std::string_view label) {
  return with_window<Size>(label, [this](const WindowDef &d) { return do_inner_size(d); });
}
std::expected<Point, std::string> WindowHost::outer_position(std::string_view label) {
  return with_window<Point>(label, [this](const WindowDef &d) { return do_outer_position(d); });
}
std::expected<double, std::string> WindowHost::scale_factor(std::string_view label) {
  return with_window<double>(label, [this](const WindowDef &d) { return do_scale_factor(d); });
}

std::expected<bool, std::string> WindowHost::is_maximized(std::string_view label) {
  return with_window<bool>(label, [this](const WindowDef &d) { return do_is_maximized(d); });
}
std::expected<std::string, std::string> WindowHost::title(std::string_view label) {
  auto def = find(label);
  if (!def)
    return std::unexpected(window_not_found(label));
  return def->title;
}

bool WindowHost::is_visible(std::string_view label) {
  return visibility(label).value_or(false);
}

WindowHost::Result WindowHost::set_permission_handler(std::string_view label,
                                                      PermissionHandler handler) {
  return with_window<void>(label, [this, &handler](const WindowDef &d) {
    return do_set_permission_handler(d, std::move(handler));
  });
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

WindowHost::Result WindowHost::do_focus(const WindowDef &) {
  return std::unexpected(not_supported("focus"));
}
WindowHost::Result WindowHost::do_minimize(const WindowDef &) {
  return std::unexpected(not_supported("minimize"));
}
WindowHost::Result WindowHost::do_unminimize(const WindowDef &) {
  return std::unexpected(not_supported("unminimize"));
}
WindowHost::Result WindowHost::do_center(const WindowDef &) {
  return std::unexpected(not_supported("center"));
}
WindowHost::Result WindowHost::do_set_size(const WindowDef &, Size, Unit) {
  return std::unexpected(not_supported("set_size"));
}
WindowHost::Result WindowHost::do_set_position(const WindowDef &, Point, Unit) {
  return std::unexpected(not_supported("set_position"));
}
WindowHost::Result WindowHost::do_destroy(const WindowDef &) {
  return std::unexpected(not_supported("destroy"));
}
WindowHost::Result WindowHost::do_start_dragging(const WindowDef &) {
  return std::unexpected(not_supported("start_dragging"));
}
WindowHost::Result WindowHost::do_toggle_maximize(const WindowDef &) {
  return std::unexpected(not_supported("toggle_maximize"));
}
WindowHost::Result WindowHost::do_set_theme(const WindowDef &, std::optional<WindowTheme>) {
  return std::unexpected(not_supported("set_theme"));
}
std::expected<bool, std::string> WindowHost::do_is_maximized(const WindowDef &) {
  return std::unexpected(not_supported("is_maximized"));
}
std::expected<Size, std::string> WindowHost::do_inner_size(const WindowDef &) {
  return std::unexpected(not_supported("inner_size"));
}
std::expected<Point, std::string> WindowHost::do_outer_position(const WindowDef &) {
  return std::unexpected(not_supported("outer_position"));
}
std::expected<double, std::string> WindowHost::do_scale_factor(const WindowDef &) {
  return std::unexpected(not_supported("scale_factor"));
}
WindowHost::Result WindowHost::do_set_permission_handler(const WindowDef &, PermissionHandler) {
  return std::unexpected(not_supported("set_permission_handler"));
}

} // namespace tovk::host
