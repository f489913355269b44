// The tray icon through libayatana-appindicator (StatusNotifierItem, with the library's own
// fallback to an XEmbed icon). The library leaves the item's Activate call (the primary
// click on desktops that send it) unanswered; a filter on the session bus sees that call
// and hands it to the icon handler. The middle click activates a hidden menu entry that
// stands for the icon too.
#include <atomic>
#include <memory>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <fmt/format.h>

#include "host/linux/app_icon.h"
#include "host/platform.h"
#include "support/log.h"

namespace tovk::host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host";
constexpr const char *kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char *kItemPathPrefix = "/org/ayatana/NotificationItem/";
constexpr const char *kWatcherName = "org.kde.StatusNotifierWatcher";

// Shared with the bus filter, which runs on GDBus's own thread.
struct Activation {
  std::function<void()> on_activate; // loop thread
  std::atomic<bool> alive{true};
};

bool name_has_owner(GDBusConnection *bus, const char *name) {
  GVariant *reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
      nullptr);
  if (!reply)
    return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// An XEmbed notification area, which the library's fallback icon docks into.
bool xembed_tray_present() {
  GdkDisplay *display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display))
    return false;
  Display *x = GDK_DISPLAY_XDISPLAY(display);
  const std::string name = fmt::format("_NET_SYSTEM_TRAY_S{}", DefaultScreen(x));
  const Atom selection = XInternAtom(x, name.c_str(), False);
  return XGetSelectionOwner(x, selection) != None;
}

class AppIndicatorTray final : public Tray {
public:
  AppIndicatorTray(AppIndicator *indicator, TrayHandlers handlers, GDBusConnection *bus)
      : indicator_(indicator), handlers_(std::move(handlers)), bus_(bus),
        activation_(std::make_shared<Activation>()) {
    activation_->on_activate = handlers_.on_activate;
    if (bus_) {
      auto *held = new std::shared_ptr<Activation>(activation_);
      filter_ = g_dbus_connection_add_filter(bus_, &AppIndicatorTray::filter, held, [](gpointer p) {
        delete static_cast<std::shared_ptr<Activation> *>(p);
      });
    }
  }

  ~AppIndicatorTray() override {
    activation_->alive = false;
    if (bus_) {
      g_dbus_connection_remove_filter(bus_, filter_);
      g_object_unref(bus_);
    }
    g_object_unref(indicator_);
  }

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

  bool do_has_host() const override {
    return (bus_ && name_has_owner(bus_, kWatcherName)) || xembed_tray_present();
  }

private:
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

  // GDBus worker thread: only looks at the message and posts to the loop.
  static GDBusMessage *filter(GDBusConnection *, GDBusMessage *message, gboolean incoming,
                              gpointer data) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
      return message;
    const char *path = g_dbus_message_get_path(message);
    if (g_strcmp0(g_dbus_message_get_interface(message), kItemInterface) != 0 ||
        g_strcmp0(g_dbus_message_get_member(message), "Activate") != 0 || !path ||
        !g_str_has_prefix(path, kItemPathPrefix))
      return message;
    auto *held = new std::shared_ptr<Activation>(*static_cast<std::shared_ptr<Activation> *>(data));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          const auto &activation = *static_cast<std::shared_ptr<Activation> *>(p);
          if (activation->alive && activation->on_activate)
            activation->on_activate();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer p) { delete static_cast<std::shared_ptr<Activation> *>(p); });
    return message;
  }

  AppIndicator *indicator_;
  TrayHandlers handlers_;
  GDBusConnection *bus_;
  std::shared_ptr<Activation> activation_;
  guint filter_ = 0;
};

} // namespace

std::expected<std::unique_ptr<Tray>, std::string>
make_platform_tray(const std::string &id, const std::string &icon, TrayHandlers handlers) {
  if (id.empty())
    return std::unexpected(std::string("A tray icon needs an id."));
  // The program's own icon comes from its own theme folder.
  std::string theme_dir;
  if (icon == linux_host::kAppIconName) {
    auto dir = linux_host::app_icon_theme_dir();
    auto installed = dir ? linux_host::install_icon_theme(*dir) : dir;
    if (installed)
      theme_dir = installed->string();
    else
      TOVK_LOG_WARN(kTarget, "Could not write the tray icon: {}", installed.error());
  }
  AppIndicator *indicator =
      theme_dir.empty()
          ? app_indicator_new(id.c_str(), icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
          : app_indicator_new_with_path(id.c_str(), icon.c_str(),
                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                        theme_dir.c_str());
  if (!indicator)
    return std::unexpected(std::string("The tray icon could not be created."));
  // The library sends the application's name for an empty title, never no title at all.
  app_indicator_set_title(indicator, "");
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
  GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  TOVK_LOG_DEBUG(kTarget, "Tray icon {} created", id);
  return std::make_unique<AppIndicatorTray>(indicator, std::move(handlers), bus);
}

} // namespace tovk::host
