#include "host/linux/monitors_gtk.h"

#include <gtk/gtk.h>

namespace tovk::host::linux_host {

namespace {

using MonitorList = std::expected<std::vector<Monitor>, std::string>;

// GDK gives application (logical) pixels and an integer scale; we hand out physical ones.
PixelRect physical(const GdkRectangle &r, int scale) {
  return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

MonitorList read_monitors() {
  GdkDisplay *display = gdk_display_get_default();
  if (!display)
    return std::unexpected(std::string("No display is open."));
  std::vector<Monitor> out;
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor *monitor = gdk_display_get_monitor(display, i);
    if (!monitor)
      continue;
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry;
    GdkRectangle work;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    Monitor m;
    const char *model = gdk_monitor_get_model(monitor);
    m.name = model ? model : "monitor-" + std::to_string(i);
    m.bounds = physical(geometry, scale);
    m.work_area = physical(work, scale);
    m.scale = scale;
    // The primary monitor goes first; without one the first monitor stands in for it.
    if (gdk_monitor_is_primary(monitor))
      out.insert(out.begin(), std::move(m));
    else
      out.push_back(std::move(m));
  }
  return out;
}

class GtkMonitors final : public Monitors {
public:
  explicit GtkMonitors(EventLoop &loop) : loop_(loop) {}

  MonitorList all() override {
    return call_on_loop<MonitorList>(loop_, read_monitors,
                                     std::unexpected(std::string("The event loop has stopped.")));
  }

private:
  EventLoop &loop_;
};

} // namespace

std::unique_ptr<Monitors> make_gtk_monitors(EventLoop &loop) {
  return std::make_unique<GtkMonitors>(loop);
}

} // namespace tovk::host::linux_host
