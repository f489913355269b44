#include "fakes/window_host_fake.h"

#include <cmath>

#include <fmt/format.h>

namespace tovk::fakes {

namespace {

int scaled(int v, double scale) {
  return static_cast<int>(std::lround(v * scale));
}

std::string unit_name(host::Unit unit) {
  return unit == host::Unit::logical ? "logical" : "physical";
}

} // namespace

// ---- FakeMonitors -----------------------------------------------------------------

FakeMonitors::FakeMonitors() {
  set_single(1920, 1080, 1.0);
}

void FakeMonitors::set_single(int width, int height, double scale) {
  host::Monitor m;
  m.name = "fake-0";
  m.bounds = {0, 0, width, height};
  m.work_area = m.bounds;
  m.scale = scale;
  set({m});
}

void FakeMonitors::set(std::vector<host::Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void FakeMonitors::fail(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

std::expected<std::vector<host::Monitor>, std::string> FakeMonitors::all() {
  std::lock_guard lock(mutex_);
  if (error_)
    return std::unexpected(*error_);
  return monitors_;
}

// ---- FakeWindowHost ----------------------------------------------------------------

FakeWindowHost::FakeWindowHost(host::EventLoop &loop, FakeMonitors &monitors)
    : WindowHost(loop), monitors_(monitors) {}

std::vector<std::string> FakeWindowHost::ops() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto &[label, text] : ops_)
    out.push_back(text);
  return out;
}

std::vector<std::string> FakeWindowHost::ops_of(std::string_view label) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto &[l, text] : ops_) {
    if (l != label)
      continue;
    // "op label rest" → "op rest"
    const auto first = text.find(' ');
    std::string op = text.substr(0, first);
    const auto rest = first + 1 + l.size();
    if (rest < text.size())
      op += text.substr(rest);
    out.push_back(op);
  }
  return out;
}

void FakeWindowHost::clear_ops() {
  std::lock_guard lock(mutex_);
  ops_.clear();
}

void FakeWindowHost::fail(std::string op, std::string label, std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  if (error)
    failures_[{std::move(op), std::move(label)}] = std::move(*error);
  else
    failures_.erase({op, label});
}

std::optional<FakeWindowHost::State> FakeWindowHost::state(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto it = states_.find(label);
  if (it == states_.end())
    return std::nullopt;
  return it->second;
}

void FakeWindowHost::place(std::string_view label, host::Point position) {
  std::lock_guard lock(mutex_);
  if (auto it = states_.find(label); it != states_.end())
    it->second.position = position;
}

void FakeWindowHost::resize(std::string_view label, host::Size size) {
  std::lock_guard lock(mutex_);
  if (auto it = states_.find(label); it != states_.end())
    it->second.size = size;
}

void FakeWindowHost::set_minimized(std::string_view label, bool minimized) {
  std::lock_guard lock(mutex_);
  if (auto it = states_.find(label); it != states_.end())
    it->second.minimized = minimized;
}

void FakeWindowHost::set_visible(std::string_view label, bool visible) {
  std::lock_guard lock(mutex_);
  if (auto it = states_.find(label); it != states_.end())
    it->second.visible = visible;
}

host::WindowEventAnswer FakeWindowHost::request_close(const std::string &label) {
  const host::WindowEventAnswer answer =
      notify(host::WindowEvent{label, host::WindowEventKind::close_requested});
  if (!answer.prevent && exists(label)) {
    forget(label);
    std::lock_guard lock(mutex_);
    states_.erase(label);
    permission_handlers_.erase(label);
  }
  return answer;
}

void FakeWindowHost::raise(const std::string &label, host::WindowEventKind kind) {
  notify(host::WindowEvent{label, kind});
}

std::optional<bool> FakeWindowHost::ask_permission(const host::PermissionRequest &request) {
  host::PermissionHandler handler;
  {
    std::lock_guard lock(mutex_);
    auto it = permission_handlers_.find(request.label);
    if (it == permission_handlers_.end())
      return std::nullopt;
    handler = it->second;
  }
  return handler(request);
}

std::optional<std::string> FakeWindowHost::record(const std::string &op, const std::string &label,
                                                  const std::string &extra) {
  std::lock_guard lock(mutex_);
  ops_.emplace_back(label, extra.empty() ? fmt::format("{} {}", op, label)
                                         : fmt::format("{} {} {}", op, label, extra));
  if (auto it = failures_.find({op, label}); it != failures_.end())
    return it->second;
  return std::nullopt;
}

FakeWindowHost::Result FakeWindowHost::act(const std::string &op, const host::WindowDef &def,
                                           const std::string &extra,
                                           const std::function<void(State &)> &change) {
  if (auto error = record(op, def.label, extra))
    return std::unexpected(*error);
  std::lock_guard lock(mutex_);
  auto it = states_.find(def.label);
  if (it == states_.end())
    return std::unexpected(host::window_not_found(def.label));
  change(it->second);
  return {};
}

FakeWindowHost::Result FakeWindowHost::do_declare(const host::WindowDef &def) {
  if (auto error = record("declare", def.label))
    return std::unexpected(*error);
  State s;
  s.def = def;
  double scale = 1.0;
  host::PixelRect screen{0, 0, 1920, 1080};
  if (auto primary = monitors_.primary(); primary && *primary) {
    scale = (*primary)->scale;
    screen = (*primary)->bounds;
  }
  s.scale = scale;
  s.size = {scaled(def.size.width, scale), scaled(def.size.height, scale)};
  if (def.fullscreen)
    s.size = {screen.width, screen.height};
  if (def.position)
    s.position = {scaled(def.position->x, scale), scaled(def.position->y, scale)};
  std::lock_guard lock(mutex_);
  states_[def.label] = s;
  return {};
}

FakeWindowHost::Result FakeWindowHost::do_show(const host::WindowDef &def) {
  return act("show", def, {}, [](State &s) { s.visible = true; });
}

FakeWindowHost::Result FakeWindowHost::do_hide(const host::WindowDef &def) {
  return act("hide", def, {}, [](State &s) {
    s.visible = false;
    s.focused = false;
  });
}

bool FakeWindowHost::do_is_visible(const host::WindowDef &def) {
  if (record("visibility", def.label))
    return false;
  std::lock_guard lock(mutex_);
  auto it = states_.find(def.label);
  return it != states_.end() && it->second.visible;
}

FakeWindowHost::Result FakeWindowHost::do_focus(const host::WindowDef &def) {
  return act("focus", def, {}, [](State &s) { s.focused = true; });
}

FakeWindowHost::Result FakeWindowHost::do_minimize(const host::WindowDef &def) {
  return act("minimize", def, {}, [](State &s) { s.minimized = true; });
}

FakeWindowHost::Result FakeWindowHost::do_toggle_maximize(const host::WindowDef &def) {
  return act("toggle_maximize", def, {}, [](State &s) { s.maximized = !s.maximized; });
}

FakeWindowHost::Result FakeWindowHost::do_set_theme(const host::WindowDef &def,
                                                    std::optional<host::WindowTheme> theme) {
  const char *name = !theme ? "none" : *theme == host::WindowTheme::dark ? "dark" : "light";
  return act("set_theme", def, name, [theme](State &s) { s.theme = theme; });
}

FakeWindowHost::Result FakeWindowHost::do_unminimize(const host::WindowDef &def) {
  return act("unminimize", def, {}, [](State &s) { s.minimized = false; });
}

FakeWindowHost::Result FakeWindowHost::do_center(const host::WindowDef &def) {
  host::PixelRect screen{0, 0, 1920, 1080};
  if (auto primary = monitors_.primary(); primary && *primary)
    screen = (*primary)->bounds;
  return act("center", def, {}, [screen](State &s) {
    s.position = {screen.x + (screen.width - s.size.width) / 2,
                  screen.y + (screen.height - s.size.height) / 2};
  });
}

FakeWindowHost::Result FakeWindowHost::do_set_size(const host::WindowDef &def, host::Size size,
                                                   host::Unit unit) {
  return act("set_size", def, fmt::format("{}x{} {}", size.width, size.height, unit_name(unit)),
             [size, unit](State &s) {
               const double k = unit == host::Unit::logical ? s.scale : 1.0;
               s.size = {scaled(size.width, k), scaled(size.height, k)};
             });
}

FakeWindowHost::Result FakeWindowHost::do_set_position(const host::WindowDef &def,
                                                       host::Point position, host::Unit unit) {
  return act("set_position", def, fmt::format("{},{} {}", position.x, position.y, unit_name(unit)),
             [position, unit](State &s) {
               const double k = unit == host::Unit::logical ? s.scale : 1.0;
               s.position = {scaled(position.x, k), scaled(position.y, k)};
             });
}

FakeWindowHost::Result FakeWindowHost::do_destroy(const host::WindowDef &def) {
  if (auto error = record("destroy", def.label))
    return std::unexpected(*error);
  std::lock_guard lock(mutex_);
  states_.erase(def.label);
  permission_handlers_.erase(def.label);
  return {};
}

std::expected<host::Size, std::string> FakeWindowHost::do_inner_size(const host::WindowDef &def) {
  if (auto error = record("inner_size", def.label))
    return std::unexpected(*error);
  std::lock_guard lock(mutex_);
  return states_.at(def.label).size;
}

std::expected<host::Point, std::string>
FakeWindowHost::do_outer_position(const host::WindowDef &def) {
  if (auto error = record("outer_position", def.label))
    return std::unexpected(*error);
  std::lock_guard lock(mutex_);
  return states_.at(def.label).position;
}

std::expected<double, std::string> FakeWindowHost::do_scale_factor(const host::WindowDef &def) {
  if (auto error = record("scale_factor", def.label))
    return std::unexpected(*error);
  std::lock_guard lock(mutex_);
  return states_.at(def.label).scale;
}

std::expected<bool, std::string> FakeWindowHost::do_is_maximized(const host::WindowDef &def) {
  if (auto error = record("is_maximized", def.label))
    return std::unexpected(*error);
  std::lock_guard lock(mutex_);
  return states_.at(def.label).maximized;
}

FakeWindowHost::Result FakeWindowHost::do_set_permission_handler(const host::WindowDef &def,
                                                                 host::PermissionHandler handler) {
  if (auto error = record("set_permission_handler", def.label))
    return std::unexpected(*error);
  std::lock_guard lock(mutex_);
  permission_handlers_[def.label] = std::move(handler);
  states_.at(def.label).has_permission_handler = true;
  return {};
}

} // namespace tovk::fakes
