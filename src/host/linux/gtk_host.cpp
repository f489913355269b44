// The Linux host: GTK 3 main loop, WebKitGTK windows and the page bridge.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>
#include <tovk_ui_files.h>

#include <fmt/format.h>

#include "host/host.h"
#include "host/linux/app_fonts.h"
#include "host/linux/app_icon.h"
#include "host/linux/fcitx5_typing.h"
#include "host/linux/gtk_host.h"
#include "host/linux/ibus_engine.h"
#include "host/linux/malloc_tuning.h"
#include "host/linux/monitors_gtk.h"
#include "host/linux/smoke_probe.h"
#include "host/linux/web_window.h"
#include "host/window_labels.h"
#include "support/log.h"

namespace tovk::host {

namespace {

using linux_host::WebRuntime;
using linux_host::WebWindow;

constexpr std::string_view kTarget = "tovk_lib";

// The GLib default main context run on the thread that built the host. Tasks go through
// our own queue so that tasks still queued when the loop ends are dropped, never leaked
// or run late.
class GtkLoop final : public EventLoop {
public:
  GtkLoop() : thread_(std::this_thread::get_id()), loop_(g_main_loop_new(nullptr, FALSE)) {}
  ~GtkLoop() override {
    drop_queued();
    g_main_loop_unref(loop_);
  }

  void post(std::function<void()> task) override {
    std::unique_lock lock(mutex_);
    if (ended_) {
      lock.unlock();
      return; // `task` is destroyed unrun
    }
    queue_.push_back(std::move(task));
    if (scheduled_)
      return;
    scheduled_ = true;
    lock.unlock();
    // An idle source, not g_main_context_invoke: that one runs the task at once when the
    // caller owns the context, and a post must never re-enter the caller.
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkLoop::drain, this, nullptr);
  }

  bool on_loop_thread() const override { return std::this_thread::get_id() == thread_; }

  int run() override {
    g_main_loop_run(loop_);
    drop_queued();
    return exit_code_.load();
  }

  void quit(int exit_code) override {
    exit_code_ = exit_code;
    g_main_loop_quit(loop_);
  }

private:
  static gboolean drain(gpointer data) {
    auto *self = static_cast<GtkLoop *>(data);
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(self->mutex_);
      batch.swap(self->queue_);
      self->scheduled_ = false;
    }
    for (auto &task : batch)
      task();
    return G_SOURCE_REMOVE;
  }

  void drop_queued() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
      dropped.swap(queue_);
    }
  }

  std::thread::id thread_;
  GMainLoop *loop_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
  bool ended_ = false;
  std::atomic<int> exit_code_{0};
};

class LinuxWindows final : public WindowHost {
public:
  LinuxWindows(EventLoop &loop, WebRuntime &runtime, CommandHandler on_command,
               std::optional<std::filesystem::path> smoke_report,
               std::optional<std::filesystem::path> answer_report)
      : WindowHost(loop), runtime_(runtime), on_command_(std::move(on_command)),
        smoke_report_(std::move(smoke_report)), answer_report_(std::move(answer_report)) {}

  // Loop thread.
  WebWindow *window(std::string_view label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  template <class F> void each(F &&f) {
    for (auto &[label, window] : windows_)
      f(*window);
  }

private:
  // f's answer on the window of `def`, or the window's absence.
  template <class F> auto with(const WindowDef &def, F &&f) {
    using T = std::invoke_result_t<F, WebWindow &>;
    using Answer = std::expected<T, std::string>;
    WebWindow *w = window(def.label);
    if (!w)
      return Answer(std::unexpected(window_not_found(def.label)));
    if constexpr (std::is_void_v<T>) {
      f(*w);
      return Answer();
    } else {
      return Answer(f(*w));
    }
  }

protected:
  std::expected<void, std::string> do_declare(const WindowDef &def) override {
    const std::string label = def.label;
    linux_host::WebWindowHooks hooks;
    hooks.on_command = [this](CommandCall call, CommandReply reply) {
      if (on_command_)
        on_command_(std::move(call), std::move(reply));
      else
        reply(std::unexpected(fmt::format("Command {} not found", call.command)));
    };
    hooks.on_event = [this, label](WindowEventKind kind) {
      if (kind == WindowEventKind::page_loaded && smoke_report_ && label == host::windows::MAIN &&
          !probed_) {
        probed_ = true;
        if (WebWindow *w = window(label))
          linux_host::run_smoke_probe(
              *w, label,
              [this, label] {
                WebWindow *shown = window(label);
                return shown && shown->visible();
              },
              *smoke_report_);
      }
      if (kind == WindowEventKind::page_loaded && answer_report_ && label == host::windows::MAIN &&
          !asked_) {
        asked_ = true;
        if (WebWindow *w = window(label))
          w->call_async("return await window.__TOVK__.invoke(\"get_token_usage\");",
                        [path = *answer_report_](bool ok, std::string text) {
                          if (FILE *f = std::fopen(path.c_str(), "w")) {
                            std::fprintf(f, "%s\n", ok ? text.c_str() : "failed");
                            std::fclose(f);
                          }
                        });
      }
      return notify(WindowEvent{label, kind});
    };
    hooks.on_destroyed = [this, label] {
      forget(label);
      if (auto it = windows_.find(label); it != windows_.end())
        windows_.erase(it);
    };
    windows_.emplace(label, std::make_unique<WebWindow>(runtime_, loop(), def, std::move(hooks)));
    return {};
  }

  Result do_show(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { w.show(); });
  }
  Result do_hide(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { w.hide(); });
  }
  bool do_is_visible(const WindowDef &def) override {
    WebWindow *w = window(def.label);
    return w && w->visible();
  }
  Result do_focus(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { w.focus(); });
  }
  Result do_minimize(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { w.minimize(); });
  }
  Result do_unminimize(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { w.unminimize(); });
  }
  Result do_center(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { w.center(); });
  }
  // GTK places and sizes in logical pixels; physical ones are divided by the scale.
  Result do_set_size(const WindowDef &def, Size size, Unit unit) override {
    return with(def, [&](WebWindow &w) {
      const int k = unit == Unit::physical ? w.scale_factor() : 1;
      w.resize({std::max(1, size.width / k), std::max(1, size.height / k)});
    });
  }
  Result do_set_position(const WindowDef &def, Point position, Unit unit) override {
    return with(def, [&](WebWindow &w) {
      const int k = unit == Unit::physical ? w.scale_factor() : 1;
      w.move({position.x / k, position.y / k});
    });
  }
  Result do_start_dragging(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { w.start_dragging(); });
  }
  Result do_toggle_maximize(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { w.toggle_maximize(); });
  }
  Result do_set_theme(const WindowDef &def, std::optional<WindowTheme> theme) override {
    return with(def, [theme](WebWindow &w) { w.set_theme(theme); });
  }
  std::expected<bool, std::string> do_is_maximized(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { return w.maximized(); });
  }
  Result do_destroy(const WindowDef &def) override {
    auto it = windows_.find(def.label);
    if (it == windows_.end())
      return std::unexpected(window_not_found(def.label));
    windows_.erase(it); // the WebWindow destroys its GTK window
    return {};
  }
  std::expected<Size, std::string> do_inner_size(const WindowDef &def) override {
    return with(def, [](WebWindow &w) {
      const Size s = w.size();
      const int k = w.scale_factor();
      return Size{s.width * k, s.height * k};
    });
  }
  std::expected<Point, std::string> do_outer_position(const WindowDef &def) override {
    return with(def, [](WebWindow &w) {
      const Point p = w.position();
      const int k = w.scale_factor();
      return Point{p.x * k, p.y * k};
    });
  }
  std::expected<double, std::string> do_scale_factor(const WindowDef &def) override {
    return with(def, [](WebWindow &w) { return static_cast<double>(w.scale_factor()); });
  }
  Result do_set_permission_handler(const WindowDef &def, PermissionHandler handler) override {
    return with(def, [&](WebWindow &w) { w.set_permission_handler(std::move(handler)); });
  }

private:
  WebRuntime &runtime_;
  CommandHandler on_command_;
  std::optional<std::filesystem::path> smoke_report_;
  std::optional<std::filesystem::path> answer_report_;
  bool probed_ = false;
  bool asked_ = false;
  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
};

// The payload is already compact JSON, which is also a JavaScript expression.
std::string dispatch_script(std::string_view event, std::string_view payload_json) {
  return fmt::format("window.__TOVK__&&window.__TOVK__.dispatch({},{});",
                     nlohmann::json(std::string(event)).dump(), payload_json);
}

class LinuxEvents final : public EventEmitter {
public:
  LinuxEvents(EventLoop &loop, LinuxWindows &windows) : loop_(loop), windows_(windows) {}

protected:
  std::expected<void, std::string> do_broadcast(std::string_view event,
                                                std::string_view payload_json) override {
    loop_.post([this, script = dispatch_script(event, payload_json)] {
      windows_.each([&](WebWindow &w) { w.run_script(script); });
    });
    return {};
  }

  std::expected<void, std::string> do_emit_to(std::string_view label, std::string_view event,
                                              std::string_view payload_json) override {
    if (!windows_.exists(label))
      return std::unexpected(window_not_found(label));
    loop_.post([this, label = std::string(label), script = dispatch_script(event, payload_json)] {
      if (WebWindow *w = windows_.window(label))
        w->run_script(script);
    });
    return {};
  }

private:
  EventLoop &loop_;
  LinuxWindows &windows_;
};

class LinuxHost final : public Host {
public:
  LinuxHost(HostOptions options)
      : runtime_(linux_host::WebRuntimeOptions{options.web_data_dir.string(),
                                               options.web_cache_dir.string(),
                                               options.web_console_to_stdout}),
        windows_(loop_, runtime_, std::move(options.on_command), std::move(options.smoke_report),
                 std::move(options.answer_report)),
        events_(loop_, windows_), monitors_(linux_host::make_gtk_monitors(loop_)) {}

  ~LinuxHost() override {
    // Windows go before the web context they use.
    for (const std::string &label : windows_.labels())
      (void)windows_.hide(label);
  }

  EventLoop &loop() override { return loop_; }
  WindowHost &windows() override { return windows_; }
  EventEmitter &events() override { return events_; }
  Monitors &monitors() override { return *monitors_; }
  LinuxWindows &linux_windows() { return windows_; }

private:
  GtkLoop loop_;
  WebRuntime runtime_;
  LinuxWindows windows_;
  LinuxEvents events_;
  std::unique_ptr<Monitors> monitors_;
};

} // namespace

namespace linux_host {

WebWindow *find_web_window(Host &host, std::string_view label) {
  auto *linux_host = dynamic_cast<LinuxHost *>(&host);
  return linux_host ? linux_host->linux_windows().window(label) : nullptr;
}

} // namespace linux_host

std::expected<std::unique_ptr<Host>, std::string> create_host(int &argc, char **&argv,
                                                              HostOptions options) {
  linux_host::keep_large_blocks_apart();
  // Before GTK builds its font map, which then knows the interface's Bangla faces.
  linux_host::add_interface_fonts(tovk_ui_files());
  if (!gtk_init_check(&argc, &argv))
    return std::unexpected(std::string(kNoDisplayError));
  TOVK_LOG_DEBUG(kTarget, "GTK started on display {}",
                 gdk_display_get_name(gdk_display_get_default()));
  linux_host::set_default_window_icon();
  linux_host::ibus_mend_input_source();
  linux_host::fcitx5_prepare();
  return std::make_unique<LinuxHost>(std::move(options));
}

} // namespace tovk::host
