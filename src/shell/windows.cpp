#include "shell/windows.h"

#include "host/backdrop.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "state/settings.h"
#include "support/log.h"
#include "voice/dictation.h"

namespace tovk::shell {

namespace {

constexpr std::string_view kTarget = "tovk_lib";

// The title is the label's, from the one list of windows.
host::WindowDef window(std::string_view label, std::string route, host::Size size,
                       std::optional<host::Size> min_size, bool centred, bool resizable) {
  host::WindowDef def;
  def.label = std::string(label);
  def.route = std::move(route);
  def.title = std::string(host::windows::title_of(label));
  def.size = size;
  def.min_size = min_size;
  def.centred = centred;
  def.resizable = resizable;
  def.decorated = false;
  // Every window but "main" floats: see-through, on top, out of the taskbar, no shadow.
  const bool floating = def.label != MAIN_WINDOW;
  def.transparent = floating;
  def.always_on_top = floating;
  def.skip_taskbar = floating;
  def.shadow = !floating;
  // The candidate popup must leave the keyboard with the application being typed in.
  def.focusable = def.label != host::windows::PHONETIC_POPUP;
  // Nothing shows these at start, and a user may never open them: their pages load with
  // their first show instead of weighing on the web process from the start. The result
  // window's page asks for the current result when it loads, and its answer is on its way
  // meanwhile. (The voice window's page must already listen when its session starts.)
  def.page_on_first_show = def.label == host::windows::CONTEXTUAL_MENU ||
                           def.label == host::windows::DICTATION_HUD ||
                           def.label == host::windows::RESULT_WINDOW;
  return def;
}

std::optional<double> number_of(const store::Store &state, std::string_view key) {
  auto v = state.get(key);
  if (!v || !v->is_number())
    return std::nullopt;
  return v->get<double>();
}

int to_pixels(double v) {
  return static_cast<int>(std::lround(v));
}

host::LogicalSize primary_logical_size(host::Monitors &monitors) {
  if (auto primary = monitors.primary(); primary && *primary)
    return host::monitor_logical_size(**primary);
  return FALLBACK_SCREEN;
}

} // namespace

const std::array<host::WindowDef, 8> &declared_windows() {
  namespace W = host::windows;
  static const std::array<host::WindowDef, 8> table = {
      window(W::MAIN, "/", {1200, 800}, host::Size{900, 620}, true, true),
      window(W::QUICK_ASK, "/#/quick-ask", {700, 500}, std::nullopt, true, true),
      window(W::VOICE_INPUT, "/#/voice-input", {920, 500}, host::Size{720, 420}, true, true),
      window(W::CONTEXTUAL_MENU, "/#/contextual-menu", {390, 480}, std::nullopt, false, false),
      window(W::RESULT_WINDOW, "/#/result-window", {480, 380}, host::Size{420, 330}, false, true),
      window(W::DICTATION_HUD, "/#/dictation-hud", {520, 100}, std::nullopt, false, false),
      window(W::TOVK_BAR, "/#/tovk-bar", {260, 48}, std::nullopt, false, false),
      window(W::PHONETIC_POPUP, "/#/phonetic-popup", {210, 240}, std::nullopt, false, false),
  };
  return table;
}

host::WindowDef selection_overlay_def(const std::optional<host::Monitor> &monitor) {
  host::WindowDef def = window(SELECTION_OVERLAY_WINDOW, "/#/selection-overlay", {800, 600},
                               std::nullopt, false, true);
  def.fullscreen = true;
  // A fresh window each use, but the same page: built again each time, its scripts' objects
  // piled up in the web process until the collector came round.
  def.page_outlives_window = true;
  if (monitor) {
    const double s = monitor->scale > 0 ? monitor->scale : 1.0;
    const host::LogicalSize size = host::monitor_logical_size(*monitor);
    def.size = {to_pixels(size.width), to_pixels(size.height)};
    def.position = host::Point{to_pixels(monitor->bounds.x / s), to_pixels(monitor->bounds.y / s)};
  }
  return def;
}

std::expected<void, std::string> declare_windows(host::WindowHost &windows) {
  for (const host::WindowDef &def : declared_windows())
    if (auto made = windows.declare(def); !made)
      return made;
  return {};
}

// ---- Bar snap ------------------------------------------------------------------------

void BarSnap::replace(rt::TimerHandle task) {
  rt::TimerHandle old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(pending_, std::move(task));
  }
  // `old` is cancelled here, outside the lock.
}

void BarSnap::cancel() {
  replace(rt::TimerHandle{});
}

void snap_bar(ShellServices &app) {
  auto primary = app.monitors.primary();
  if (!primary || !*primary)
    return;
  auto at = app.windows.outer_position(BAR_WINDOW);
  if (!at)
    return;
  const int top = (*primary)->bounds.y;
  if (at->y != top)
    (void)app.windows.set_position(BAR_WINDOW, {at->x, top}, host::Unit::physical);
}

// ---- Main window geometry ------------------------------------------------------------

MainGeometry main_geometry_from_state(const store::Store &state, host::LogicalSize screen) {
  const auto width = number_of(state, "width");
  const auto height = number_of(state, "height");
  const auto x = number_of(state, "x");
  const auto y = number_of(state, "y");

  MainGeometry out;
  if (width && height && *width >= MAIN_MIN_WIDTH && *height >= MAIN_MIN_HEIGHT)
    out.size = {std::min(*width, screen.width), std::min(*height, screen.height)};
  else
    out.size = {std::clamp(0.75 * screen.width, MAIN_MIN_WIDTH, 1200.0),
                std::clamp(0.85 * screen.height, MAIN_MIN_HEIGHT, 840.0)};
  if (x && y && *x >= 0 && *y >= 0 && *x + out.size.width <= screen.width &&
      *y + out.size.height <= screen.height)
    out.position = host::Point{to_pixels(*x), to_pixels(*y)};
  return out;
}

void restore_main_geometry(ShellServices &app, const store::Store &state) {
  const MainGeometry g = main_geometry_from_state(state, primary_logical_size(app.monitors));
  (void)app.windows.set_size(MAIN_WINDOW, {to_pixels(g.size.width), to_pixels(g.size.height)},
                             host::Unit::logical);
  if (g.position)
    (void)app.windows.set_position(MAIN_WINDOW, *g.position, host::Unit::logical);
  else
    (void)app.windows.center(MAIN_WINDOW);
}

void save_main_geometry(ShellServices &app, GeometrySave what) {
  host::WindowHost &w = app.windows;
  std::optional<host::Size> size;
  std::optional<host::Point> at;
  auto query_size = [&] {
    auto s = w.inner_size(MAIN_WINDOW);
    if (s)
      size = *s;
    return s.has_value();
  };
  auto query_position = [&] {
    auto p = w.outer_position(MAIN_WINDOW);
    if (p)
      at = *p;
    return p.has_value();
  };
  // The queries run in this order and the first failure ends the save.
  if (what != GeometrySave::close) {
    auto visible = w.visibility(MAIN_WINDOW);
    if (!visible)
      return;
    const bool ok = what == GeometrySave::resize ? query_size() && query_position()
                                                 : query_position() && query_size();
    if (!ok || !*visible)
      return;
  } else if (!query_size() || !query_position()) {
    return;
  }
  auto scale = w.scale_factor(MAIN_WINDOW);
  if (!scale || !(*scale > 0))
    return;
  const double width = size->width / *scale;
  const double height = size->height / *scale;
  if (width < MAIN_MIN_WIDTH || height < MAIN_MIN_HEIGHT)
    return;
  auto state = store::open_store(app.window_state_store);
  if (!state)
    return;
  if (what != GeometrySave::move) {
    (*state)->set("width", width);
    (*state)->set("height", height);
  }
  (*state)->set("x", at->x / *scale);
  (*state)->set("y", at->y / *scale);
  (void)(*state)->save();
}

// ---- Window events -------------------------------------------------------------------

host::WindowEventAnswer handle_window_event(ShellServices &app, const host::WindowEvent &event) {
  using Kind = host::WindowEventKind;
  const std::string &label = event.label;
  switch (event.kind) {
  case Kind::resized:
    if (label == MAIN_WINDOW)
      save_main_geometry(app, GeometrySave::resize);
    // Pages that draw their own frame re-read the maximised state from it.
    (void)app.events.emit_to(label, WINDOW_RESIZED_EVENT, "null");
    return {};
  case Kind::moved:
    if (label == MAIN_WINDOW) {
      save_main_geometry(app, GeometrySave::move);
    } else if (label == BAR_WINDOW) {
      ShellServices *self = &app;
      app.bar_snap.replace(app.clock.run_after(BAR_SNAP_DELAY, [self] { snap_bar(*self); }));
    }
    return {};
  case Kind::hidden:
    if (app.on_window_hidden)
      app.on_window_hidden(label);
    return {};
  case Kind::close_requested:
    break;
  default:
    return {};
  }

  if (label == MAIN_WINDOW) {
    save_main_geometry(app, GeometrySave::close);
    if (auto hidden = app.windows.hide(MAIN_WINDOW); !hidden)
      TOVK_LOG_ERROR(kTarget, "Could not hide the main window: {}", hidden.error());
    else if (app.on_main_closed)
      app.on_main_closed();
    return {.prevent = true};
  }
  if (label == voice::VOICE_WINDOW) {
    auto services = app.voice();
    if (auto cancelled = voice::cancel_active_voice_session(services); !cancelled)
      TOVK_LOG_ERROR(kTarget, "Could not cancel the active voice session: {}", cancelled.error());
    return {.prevent = true};
  }
  // Hidden, the dictation window's page would go on recording into the application.
  if (label == voice::DICTATION_WINDOW)
    (void)app.events.emit_to(label, voice::DICTATION_SESSION_STOP_EVENT, "null");
  // The other declared windows are only hidden: were they destroyed, the features that
  // show them would find them missing for the rest of the run.
  const auto &table = declared_windows();
  const bool declared = std::any_of(table.begin(), table.end(),
                                    [&](const host::WindowDef &d) { return d.label == label; });
  if (declared) {
    (void)app.windows.hide(label);
    return {.prevent = true};
  }
  return {};
}

// ---- Commands ------------------------------------------------------------------------

std::expected<nlohmann::json, std::string> open_main_dashboard(ShellServices &app) {
  if (app.windows.exists(CONTEXTUAL_MENU_WINDOW))
    (void)app.windows.hide(CONTEXTUAL_MENU_WINDOW);
  if (app.windows.exists(MAIN_WINDOW)) {
    (void)app.windows.unminimize(MAIN_WINDOW);
    if (auto shown = app.windows.show(MAIN_WINDOW); !shown)
      return std::unexpected(shown.error());
    if (auto focused = app.windows.focus(MAIN_WINDOW); !focused)
      return std::unexpected(focused.error());
  }
  return nlohmann::json(nullptr);
}

std::expected<nlohmann::json, std::string> toggle_tovk_bar(ShellServices &app) {
  if (!app.windows.exists(BAR_WINDOW))
    return std::unexpected(std::string("tovk-bar window not found"));
  if (app.windows.is_visible(BAR_WINDOW)) {
    (void)app.windows.hide(BAR_WINDOW);
    return nlohmann::json(false);
  }
  (void)app.windows.show(BAR_WINDOW);
  (void)app.windows.unminimize(BAR_WINDOW);
  (void)app.windows.focus(BAR_WINDOW);
  return nlohmann::json(true);
}

voice::VoiceServices ShellServices::voice() const {
  return {
      windows, monitors, events, clock, sessions, settings_store, [&w = windows, &m = monitors] {
        bring_bar_home(w, m, BarFocus::take);
      }};
}

void bring_bar_home(host::WindowHost &windows, host::Monitors &monitors, BarFocus focus) {
  if (!windows.exists(BAR_WINDOW))
    return;
  if (auto primary = monitors.primary(); primary && *primary)
    (void)windows.set_position(BAR_WINDOW, host::bar_home_position(**primary),
                               host::Unit::physical);
  (void)windows.show(BAR_WINDOW);
  if (focus == BarFocus::keep)
    return;
  (void)windows.unminimize(BAR_WINDOW);
  (void)windows.focus(BAR_WINDOW);
}

void apply_bar_switch(host::WindowHost &windows, host::Monitors &monitors, bool shown) {
  if (shown)
    bring_bar_home(windows, monitors, BarFocus::take);
  else if (windows.exists(BAR_WINDOW))
    (void)windows.hide(BAR_WINDOW);
}

SettingsSaveServices ShellServices::settings_save() const {
  return {events, settings_hooks, settings_store};
}

std::expected<void, std::string> save_settings(const ShellServices &app, AppSettings settings) {
  return persist_settings(app.settings_save(), std::move(settings));
}

bool launched_silently(int argc, const char *const *argv) {
  for (int i = 0; i < argc; ++i)
    if (argv[i] != nullptr && std::string_view(argv[i]) == "--silently")
      return true;
  return false;
}

std::expected<void, std::string> set_up_windows(ShellServices &app, bool silently) {
  host::WindowHost &w = app.windows;
  if (w.exists(BAR_WINDOW)) {
    auto settings = store::open_store(app.settings_store);
    if (settings && read_stored_settings(**settings).show_tovk_bar)
      bring_bar_home(w, app.monitors, BarFocus::keep);
  }
  if (w.exists(MAIN_WINDOW)) {
    auto state = store::open_store(app.window_state_store);
    if (!state)
      return std::unexpected(state.error());
    restore_main_geometry(app, **state);
    if (!silently) {
      (void)w.show(MAIN_WINDOW);
      (void)w.focus(MAIN_WINDOW);
    }
  }
  for (const std::string &label : w.labels())
    if (auto configured = configure_window_permissions(w, label); !configured)
      TOVK_LOG_ERROR(kTarget, "Could not configure permissions for window {}: {}", label,
                     configured.error());
  return {};
}

namespace {

// The screen as it is before the overlay covers it: what a region question crops, and what
// the overlay draws under its page.
void keep_screen_under_overlay(ShellServices &app) {
  if (app.windows.exists(SELECTION_OVERLAY_WINDOW) &&
      app.windows.is_visible(SELECTION_OVERLAY_WINDOW))
    return; // a copy now would show the overlay itself
  host::clear_backdrop(SELECTION_OVERLAY_WINDOW);
  if (!app.screens)
    return;
  auto screens = app.screens->screens();
  if (!screens || screens->empty())
    return;
  const host::ScreenInfo &screen = screens->front();
  const double scale = screen.scale > 0 ? screen.scale : 1.0;
  auto image = app.screens->capture(screen, 0, 0, static_cast<std::uint32_t>(screen.width / scale),
                                    static_cast<std::uint32_t>(screen.height / scale));
  if (!image) {
    TOVK_LOG_WARN("tovk_lib", "Could not keep the screen under the selection overlay: {}",
                  image.error());
    return;
  }
  host::set_backdrop(SELECTION_OVERLAY_WINDOW, std::make_shared<const host::Backdrop>(
                                                   host::Backdrop{screen, std::move(*image)}));
}

} // namespace

std::expected<void, std::string> open_selection_overlay(ShellServices &app) {
  keep_screen_under_overlay(app);
  if (!app.windows.exists(SELECTION_OVERLAY_WINDOW)) {
    std::optional<host::Monitor> monitor;
    if (auto primary = app.monitors.primary(); primary && *primary)
      monitor = **primary;
    if (auto built = app.windows.declare(selection_overlay_def(monitor)); !built)
      return built;
  }
  if (auto shown = app.windows.show(SELECTION_OVERLAY_WINDOW); !shown)
    return shown;
  return app.windows.focus(SELECTION_OVERLAY_WINDOW);
}

} // namespace tovk::shell
