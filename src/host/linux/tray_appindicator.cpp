// The tray icon through libayatana-appindicator (StatusNotifierItem, with the library's own
// fallback to an XEmbed icon). Such hosts open the menu on a click and report no primary
// activation; the middle click activates a hidden menu entry that stands for the icon.
#include <string>

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <X11/Xlib.h>

#include "host/platform.h"
#include "support/log.h"

namespace tovk::host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host";

class AppIndicatorTray final : public Tray {
public:
  AppIndicatorTray(AppIndicator *indicator, TrayHandlers handlers)
      : indicator_(indicator), handlers_(std::move(handlers)) {}

  ~AppIndicatorTray() override { g_object_unref(indicator_); }

protected:
  std::expected<void, std::string> do_set_menu(const std::vector<TrayMenuItem> &items) override {
    GtkWidget *menu = gtk_menu_new();
    for (const TrayMenuItem &item : items) {
      GtkWidget *entry = gtk_menu_item_new_with_label(item.label.c_str());
      g_object_set_data_full(G_OBJECT(entry), "tovk-item-id", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(entry, "activate", G_CALLBACK(on_item), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
      gtk_widget_show(entry);
    }
    GtkWidget *activate = gtk_menu_item_new_with_label("");
    g_signal_connect(activate, "activate", G_CALLBACK(on_icon), this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), activate); // never shown
    app_indicator_set_menu(indicator_, GTK_MENU(menu));
    app_indicator_set_secondary_activate_target(indicator_, activate);
    return {};
  }

  // A StatusNotifierItem host (its watcher on the session bus) or an XEmbed tray (the owner
  // of the screen's tray selection): without either the icon is nowhere to be seen.
  bool do_has_host() const override { return has_watcher() || has_xembed_tray(); }

private:
  static bool has_watcher() {
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
      return false;
    GVariant *reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"),
        G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    g_object_unref(bus);
    if (!reply)
      return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
  }

  static bool has_xembed_tray() {
    GdkDisplay *display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
      return false;
    Display *d = gdk_x11_display_get_xdisplay(display);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    return XGetSelectionOwner(d, XInternAtom(d, name.c_str(), False)) != None;
  }

  static void on_item(GtkMenuItem *entry, gpointer data) {
    auto *self = static_cast<AppIndicatorTray *>(data);
    const char *id = static_cast<const char *>(g_object_get_data(G_OBJECT(entry), "tovk-item-id"));
    if (id && self->handlers_.on_menu)
      self->handlers_.on_menu(id);
  }

  static void on_icon(GtkMenuItem *, gpointer data) {
    auto *self = static_cast<AppIndicatorTray *>(data);
    if (self->handlers_.on_activate)
      self->handlers_.on_activate();
  }

  AppIndicator *indicator_;
  TrayHandlers handlers_;
};

} // namespace

std::expected<std::unique_ptr<Tray>, std::string>
make_platform_tray(const std::string &id, const std::string &icon, TrayHandlers handlers) {
  if (id.empty())
    return std::unexpected(std::string("A tray icon needs an id."));
  AppIndicator *indicator =
      app_indicator_new(id.c_str(), icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!indicator)
    return std::unexpected(std::string("The tray icon could not be created."));
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  TOVK_LOG_DEBUG(kTarget, "Tray icon {} created", id);
  return std::make_unique<AppIndicatorTray>(indicator, std::move(handlers));
}

} // namespace tovk::host
