#pragma once
// An in-memory window set: remembers each window's visibility, minimised state, physical
// size and position, records every operation in order and can fail any of them. Runs
// every operation on the calling thread (an inline loop), so tests need no loop thread.
// A fake monitor list beside it. Thread-safe.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/monitors.h"
#include "host/window_host.h"

namespace tovk::fakes {

// Runs posted tasks at once; every thread counts as the loop thread.
class InlineLoop final : public host::EventLoop {
public:
  void post(std::function<void()> task) override { task(); }
  bool on_loop_thread() const override { return true; }
  int run() override { return 0; }
  void quit(int) override {}
};

class FakeMonitors final : public host::Monitors {
public:
  FakeMonitors();
  // One monitor at the origin of `width` x `height` physical pixels.
  void set_single(int width, int height, double scale);
  void set(std::vector<host::Monitor> monitors);
  void fail(std::optional<std::string> error);
  std::expected<std::vector<host::Monitor>, std::string> all() override;

private:
  std::mutex mutex_;
  std::vector<host::Monitor> monitors_;
  std::optional<std::string> error_;
};

class FakeWindowHost final : public host::WindowHost {
public:
  struct State {
    host::WindowDef def;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool maximized = false;
    std::optional<host::WindowTheme> theme;
    host::Size size;      // physical
    host::Point position; // physical
    double scale = 1.0;
    bool has_permission_handler = false;
  };

  // Windows are placed on `monitors`' primary monitor (scale and centring).
  FakeWindowHost(host::EventLoop &loop, FakeMonitors &monitors);

  // Operations in call order, e.g. "show main", "set_size main 1200x840 logical",
  // "set_position main 10,20 physical", "visibility main". Failed ones are recorded too.
  std::vector<std::string> ops() const;
  // Only the operations on `label`, without the label: "show", "focus", ...
  std::vector<std::string> ops_of(std::string_view label) const;
  void clear_ops();
  // The named operation ("show", "inner_size", ...) on `label` fails with `error`
  // until cleared with none.
  void fail(std::string op, std::string label, std::optional<std::string> error);
  std::optional<State> state(std::string_view label) const;
  // Moves or resizes as the user would (physical pixels); raises no event.
  void place(std::string_view label, host::Point position);
  void resize(std::string_view label, host::Size size);
  void set_minimized(std::string_view label, bool minimized);
  void set_visible(std::string_view label, bool visible);

  // Plays the user's close: the handler's answer, and when it does not prevent the close
  // the window is destroyed.
  host::WindowEventAnswer request_close(const std::string &label);
  // Raises a resize, move or page-load event.
  void raise(const std::string &label, host::WindowEventKind kind);
  // The permission handler installed on `label`, asked with `request`.
  std::optional<bool> ask_permission(const host::PermissionRequest &request);

protected:
  Result do_declare(const host::WindowDef &def) override;
  Result do_show(const host::WindowDef &def) override;
  Result do_hide(const host::WindowDef &def) override;
  bool do_is_visible(const host::WindowDef &def) override;
  Result do_focus(const host::WindowDef &def) override;
  Result do_minimize(const host::WindowDef &def) override;
  Result do_unminimize(const host::WindowDef &def) override;
  Result do_center(const host::WindowDef &def) override;
  Result do_set_size(const host::WindowDef &def, host::Size size, host::Unit unit) override;
  Result do_set_position(const host::WindowDef &def, host::Point position,
                         host::Unit unit) override;
  Result do_destroy(const host::WindowDef &def) override;
  Result do_toggle_maximize(const host::WindowDef &def) override;
  Result do_set_theme(const host::WindowDef &def, std::optional<host::WindowTheme> theme) override;
  std::expected<bool, std::string> do_is_maximized(const host::WindowDef &def) override;
  std::expected<host::Size, std::string> do_inner_size(const host::WindowDef &def) override;
  std::expected<host::Point, std::string> do_outer_position(const host::WindowDef &def) override;
  std::expected<double, std::string> do_scale_factor(const host::WindowDef &def) override;
  Result do_set_permission_handler(const host::WindowDef &def,
                                   host::PermissionHandler handler) override;

private:
  // Records "op label extra" and gives the scripted failure, if any.
  std::optional<std::string> record(const std::string &op, const std::string &label,
                                    const std::string &extra = {});
  Result act(const std::string &op, const host::WindowDef &def, const std::string &extra,
             const std::function<void(State &)> &change);

  FakeMonitors &monitors_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> ops_; // (label, op text)
  std::map<std::pair<std::string, std::string>, std::string> failures_;
  std::map<std::string, State, std::less<>> states_;
  std::map<std::string, host::PermissionHandler, std::less<>> permission_handlers_;
};

} // namespace tovk::fakes
