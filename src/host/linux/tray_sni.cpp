// The tray icon as a StatusNotifierItem of our own on the session bus, its menu served over
// dbusmenu: a desktop that sends the item's Activate (its left click) brings the main window
// up, and its right click shows the menu. Where no StatusNotifierItem watcher runs, an
// XEmbed icon stands in; the two swap as the watcher comes and goes.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include "host/linux/app_icon.h"
#include "host/platform.h"
#include "support/log.h"

namespace tovk::host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host";
constexpr const char *kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char *kWatcherPath = "/StatusNotifierWatcher";
constexpr const char *kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char *kItemPath = "/StatusNotifierItem";
constexpr const char *kMenuPath = "/MenuBar";

constexpr const char *kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Activate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
    <method name="Scroll"><arg type="i" direction="in"/><arg type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg type="s"/></signal>
  </interface>
</node>)xml";

// One pixmap as the item protocol carries it: ARGB32, network byte order.
GVariant *pixmap_of(GdkPixbuf *image) {
  const int width = gdk_pixbuf_get_width(image);
  const int height = gdk_pixbuf_get_height(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  const int channels = gdk_pixbuf_get_n_channels(image);
  const bool alpha = gdk_pixbuf_get_has_alpha(image);
  const guchar *pixels = gdk_pixbuf_read_pixels(image);
  std::vector<guchar> argb;
  argb.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const guchar *p = pixels + y * stride + x * channels;
      argb.insert(argb.end(), {alpha ? p[3] : guchar{255}, p[0], p[1], p[2]});
    }
  GVariant *bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  return g_variant_new("(ii@ay)", width, height, bytes);
}

GVariant *empty_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// dbusmenu reads an underscore as a mnemonic mark.
std::string menu_label(const std::string &label) {
  std::string out;
  for (char c : label) {
    if (c == '_')
      out += '_';
    out += c;
  }
  return out;
}

bool name_has_owner(GDBusConnection *bus, const char *name) {
  if (!bus)
    return false;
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

bool has_xembed_tray() {
  GdkDisplay *display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display))
    return false;
  Display *d = gdk_x11_display_get_xdisplay(display);
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
  return XGetSelectionOwner(d, XInternAtom(d, name.c_str(), False)) != None;
}

// What the icon shows: a theme name, images, or both (hosts differ in which they use).
struct IconLook {
  std::string name;
  std::string theme_path;
  std::vector<GdkPixbuf *> images; // owned, smallest first
};

IconLook look_for(const std::string &icon) {
  IconLook look;
  if (icon.empty()) {
    look.images = linux_host::app_icon_images();
    // The theme copy lets hosts that only load by name find it too.
    auto installed = linux_host::app_icon_theme_dir();
    if (installed)
      installed = linux_host::install_icon_theme(*installed);
    if (installed) {
      look.name = linux_host::kAppIconName;
      look.theme_path = installed->string();
    } else {
      TOVK_LOG_DEBUG(kTarget, "Tray icon theme not installed: {}", installed.error());
    }
  } else if (icon.find('/') != std::string::npos) {
    if (GdkPixbuf *image = gdk_pixbuf_new_from_file(icon.c_str(), nullptr))
      look.images.push_back(image);
  } else {
    look.name = icon;
  }
  return look;
}

class SniTray final : public Tray {
public:
  SniTray(std::string id, const std::string &icon, TrayHandlers handlers)
      : id_(std::move(id)), look_(look_for(icon)),
        handlers_(std::make_shared<TrayHandlers>(std::move(handlers))),
        cancel_(g_cancellable_new()) {}

  ~SniTray() override {
    g_cancellable_cancel(cancel_);
    if (watch_)
      g_bus_unwatch_name(watch_);
    if (owner_)
      g_bus_unown_name(owner_);
    if (object_)
      g_dbus_connection_unregister_object(bus_, object_);
    if (server_)
      g_object_unref(server_);
    if (status_icon_)
      g_object_unref(status_icon_);
    drop_menu();
    if (bus_)
      g_object_unref(bus_);
    g_object_unref(cancel_);
    for (GdkPixbuf *image : look_.images)
      g_object_unref(image);
  }

  std::expected<void, std::string> start() {
    build_status_icon();
    GError *error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus_) {
      // No session bus: the XEmbed icon is all there can be.
      TOVK_LOG_WARN(kTarget, "No session bus for the tray icon: {}", error->message);
      g_error_free(error);
      set_status_icon_visible(true);
      return {};
    }
    static GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&SniTray::on_method, &SniTray::on_property,
                                                nullptr, {}};
    object_ = g_dbus_connection_register_object(bus_, kItemPath, node->interfaces[0], &vtable,
                                                this, nullptr, &error);
    if (!object_) {
      std::string text = error->message;
      g_error_free(error);
      return std::unexpected("The tray icon could not be created: " + text);
    }
    server_ = dbusmenu_server_new(kMenuPath);
    static std::atomic<int> serial{0};
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
                std::to_string(++serial);
    owner_ = g_bus_own_name_on_connection(bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                          &SniTray::on_name_acquired, nullptr, this, nullptr);
    watch_ = g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            &SniTray::on_watcher_appeared,
                                            &SniTray::on_watcher_vanished, this, nullptr);
    return {};
  }

protected:
  std::expected<void, std::string> do_set_menu(const std::vector<TrayMenuItem> &items) override {
    GtkWidget *menu = gtk_menu_new();
    g_object_ref_sink(menu);
    DbusmenuMenuitem *root = dbusmenu_menuitem_new();
    for (const TrayMenuItem &item : items) {
      GtkWidget *entry = gtk_menu_item_new_with_label(item.label.c_str());
      g_object_set_data_full(G_OBJECT(entry), "tovk-item-id", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(entry, "activate", G_CALLBACK(&SniTray::on_gtk_item), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
      gtk_widget_show(entry);

      DbusmenuMenuitem *remote = dbusmenu_menuitem_new();
      dbusmenu_menuitem_property_set(remote, DBUSMENU_MENUITEM_PROP_LABEL,
                                     menu_label(item.label).c_str());
      g_object_set_data_full(G_OBJECT(remote), "tovk-item-id", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(remote, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                       G_CALLBACK(&SniTray::on_remote_item), this);
      dbusmenu_menuitem_child_append(root, remote);
      g_object_unref(remote);
    }
    if (server_)
      dbusmenu_server_set_root(server_, root);
    g_object_unref(root);
    drop_menu();
    menu_ = menu;
    return {};
  }

  bool do_has_host() const override { return name_has_owner(bus_, kWatcherName) || has_xembed_tray(); }

private:
  // Handlers run from an idle call: a menu choice may rebuild or end the tray, which must
  // not happen inside the toolkit's or the bus's own callback.
  void later(std::function<void(const TrayHandlers &)> action) {
    struct Call {
      std::weak_ptr<TrayHandlers> handlers;
      std::function<void(const TrayHandlers &)> action;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          auto *call = static_cast<Call *>(p);
          if (auto handlers = call->handlers.lock())
            call->action(*handlers);
          return G_SOURCE_REMOVE;
        },
        new Call{handlers_, std::move(action)}, [](gpointer p) { delete static_cast<Call *>(p); });
  }

  void choose(const char *id) {
    if (!id)
      return;
    later([item = std::string(id)](const TrayHandlers &h) {
      if (h.on_menu)
        h.on_menu(item);
    });
  }

  void activate() {
    later([](const TrayHandlers &h) {
      if (h.on_activate)
        h.on_activate();
    });
  }

  void drop_menu() {
    if (!menu_)
      return;
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
    menu_ = nullptr;
  }

  void popup_menu() {
    if (menu_)
      gtk_menu_popup_at_pointer(GTK_MENU(menu_), nullptr);
  }

  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  // GtkStatusIcon is the toolkit's only XEmbed tray icon.
  void build_status_icon() {
    if (!look_.images.empty())
      status_icon_ = gtk_status_icon_new_from_pixbuf(look_.images.back());
    else
      status_icon_ = gtk_status_icon_new_from_icon_name(look_.name.c_str());
    gtk_status_icon_set_visible(status_icon_, FALSE);
    g_signal_connect(status_icon_, "activate", G_CALLBACK(&SniTray::on_status_activate), this);
    g_signal_connect(status_icon_, "popup-menu", G_CALLBACK(&SniTray::on_status_popup), this);
  }

  void set_status_icon_visible(bool visible) {
    if (status_icon_)
      gtk_status_icon_set_visible(status_icon_, visible);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS

  void register_with_watcher() {
    g_dbus_connection_call(bus_, kWatcherName, kWatcherPath, kWatcherName,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, cancel_,
                           &SniTray::on_registered, this);
  }

  static void on_registered(GObject *source, GAsyncResult *result, gpointer data) {
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
      const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      if (!cancelled) {
        TOVK_LOG_WARN(kTarget, "The notification area refused the tray icon: {}", error->message);
        static_cast<SniTray *>(data)->set_status_icon_visible(true);
      }
      g_error_free(error);
      return;
    }
    g_variant_unref(reply);
    auto *self = static_cast<SniTray *>(data);
    self->set_status_icon_visible(false);
    TOVK_LOG_DEBUG(kTarget, "Tray icon {} registered as {}", self->id_, self->bus_name_);
  }

  static void on_name_acquired(GDBusConnection *, const char *, gpointer data) {
    auto *self = static_cast<SniTray *>(data);
    self->name_owned_ = true;
    if (self->watcher_present_)
      self->register_with_watcher();
  }

  static void on_watcher_appeared(GDBusConnection *, const char *, const char *, gpointer data) {
    auto *self = static_cast<SniTray *>(data);
    self->watcher_present_ = true;
    if (self->name_owned_)
      self->register_with_watcher();
  }

  static void on_watcher_vanished(GDBusConnection *, const char *, gpointer data) {
    auto *self = static_cast<SniTray *>(data);
    self->watcher_present_ = false;
    self->set_status_icon_visible(true);
  }

  static void on_method(GDBusConnection *, const char *, const char *, const char *,
                        const char *method, GVariant *, GDBusMethodInvocation *invocation,
                        gpointer data) {
    auto *self = static_cast<SniTray *>(data);
    const std::string_view name = method;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate")
      self->activate();
    else if (name == "ContextMenu")
      self->popup_menu();
    // The middle click and the scroll wheel do nothing.
  }

  static GVariant *on_property(GDBusConnection *, const char *, const char *, const char *,
                               const char *property, GError **error, gpointer data) {
    auto *self = static_cast<SniTray *>(data);
    const std::string_view name = property;
    if (name == "Category")
      return g_variant_new_string("ApplicationStatus");
    if (name == "Id")
      return g_variant_new_string(self->id_.c_str());
    if (name == "Title" || name == "OverlayIconName" || name == "AttentionIconName" ||
        name == "AttentionMovieName")
      return g_variant_new_string("");
    if (name == "Status")
      return g_variant_new_string("Active");
    if (name == "WindowId")
      return g_variant_new_int32(0);
    if (name == "IconName")
      return g_variant_new_string(self->look_.name.c_str());
    if (name == "IconThemePath")
      return g_variant_new_string(self->look_.theme_path.c_str());
    if (name == "IconPixmap") {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
      for (GdkPixbuf *image : self->look_.images)
        g_variant_builder_add_value(&builder, pixmap_of(image));
      return g_variant_builder_end(&builder);
    }
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
      return empty_pixmaps();
    if (name == "ToolTip") // no tooltip
      return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), "", "");
    if (name == "ItemIsMenu")
      return g_variant_new_boolean(FALSE);
    if (name == "Menu")
      return g_variant_new_object_path(kMenuPath);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
    return nullptr;
  }

  static void on_gtk_item(GtkMenuItem *entry, gpointer data) {
    static_cast<SniTray *>(data)->choose(
        static_cast<const char *>(g_object_get_data(G_OBJECT(entry), "tovk-item-id")));
  }

  static void on_remote_item(DbusmenuMenuitem *entry, guint, gpointer data) {
    static_cast<SniTray *>(data)->choose(
        static_cast<const char *>(g_object_get_data(G_OBJECT(entry), "tovk-item-id")));
  }

  static void on_status_activate(GtkStatusIcon *, gpointer data) {
    static_cast<SniTray *>(data)->activate();
  }

  static void on_status_popup(GtkStatusIcon *, guint, guint, gpointer data) {
    static_cast<SniTray *>(data)->popup_menu();
  }

  std::string id_;
  IconLook look_;
  std::shared_ptr<TrayHandlers> handlers_;
  GCancellable *cancel_;
  GDBusConnection *bus_ = nullptr;
  std::string bus_name_;
  guint object_ = 0;
  guint owner_ = 0;
  guint watch_ = 0;
  bool name_owned_ = false;
  bool watcher_present_ = false;
  DbusmenuServer *server_ = nullptr;
  GtkStatusIcon *status_icon_ = nullptr;
  GtkWidget *menu_ = nullptr;
};

} // namespace

std::expected<std::unique_ptr<Tray>, std::string>
make_platform_tray(const std::string &id, const std::string &icon, TrayHandlers handlers) {
  if (id.empty())
    return std::unexpected(std::string("A tray icon needs an id."));
  auto tray = std::make_unique<SniTray>(id, icon, std::move(handlers));
  if (auto started = tray->start(); !started)
    return std::unexpected(started.error());
  TOVK_LOG_DEBUG(kTarget, "Tray icon {} created", id);
  return tray;
}

} // namespace tovk::host
