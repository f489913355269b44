// The tray icon as a desktop sees it over the session bus: a StatusNotifierItem watcher of
// the test's own takes the item's registration, then the test reads its properties, clicks
// it (Activate) and chooses from its menu (dbusmenu), as a panel would.
#include "gtk_test_loop.h"

#include <atomic>
#include <mutex>

#include <gio/gio.h>

#include "fakes/temp_data_dir.h"
#include "host/platform.h"

namespace tovk::host {
namespace {

constexpr const char *kWatcherXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  </interface>
</node>)xml";

// A panel: its own bus connection, the watcher name while `start`ed, and what registered.
class FakePanel {
public:
  FakePanel() {
    gchar *address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    bus_ = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
  }
  ~FakePanel() {
    stop();
    g_object_unref(bus_);
  }

  // On the loop thread, so that the registrations are answered there.
  void start() {
    gtk_loop().call([this] {
      static GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
      static const GDBusInterfaceVTable vtable = {&FakePanel::on_method, &FakePanel::on_property,
                                                  nullptr, {}};
      object_ = g_dbus_connection_register_object(bus_, "/StatusNotifierWatcher",
                                                  node->interfaces[0], &vtable, this, nullptr,
                                                  nullptr);
      owner_ = g_bus_own_name_on_connection(bus_, "org.kde.StatusNotifierWatcher",
                                            G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                                            nullptr);
      return 0;
    });
  }
  void stop() {
    gtk_loop().call([this] {
      if (owner_)
        g_bus_unown_name(owner_);
      if (object_)
        g_dbus_connection_unregister_object(bus_, object_);
      owner_ = object_ = 0;
      return 0;
    });
  }

  std::vector<std::string> registered() {
    std::lock_guard lock(mutex_);
    return registered_;
  }

  // A call on the item or its menu, answered or null.
  GVariant *call(const std::string &service, const char *path, const char *interface,
                 const char *method, GVariant *args) {
    return g_dbus_connection_call_sync(bus_, service.c_str(), path, interface, method, args,
                                       nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
  }
  std::string string_property(const std::string &service, const char *name) {
    GVariant *reply = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                           "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (!reply)
      return "<no answer>";
    GVariant *value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::string out = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                              g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                          ? g_variant_get_string(value, nullptr)
                          : "<" + std::string(g_variant_get_type_string(value)) + ">";
    g_variant_unref(value);
    g_variant_unref(reply);
    return out;
  }

private:
  static void on_method(GDBusConnection *, const char *sender, const char *, const char *,
                        const char *, GVariant *args, GDBusMethodInvocation *invocation,
                        gpointer data) {
    auto *self = static_cast<FakePanel *>(data);
    const char *service = nullptr;
    g_variant_get(args, "(&s)", &service);
    {
      std::lock_guard lock(self->mutex_);
      self->registered_.emplace_back(service[0] == '/' ? sender : service);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
  static GVariant *on_property(GDBusConnection *, const char *, const char *, const char *,
                               const char *, GError **, gpointer) {
    return g_variant_new_boolean(TRUE);
  }

  GDBusConnection *bus_;
  guint object_ = 0;
  guint owner_ = 0;
  std::mutex mutex_;
  std::vector<std::string> registered_;
};

// The menu's top-level entries as a panel reads them: (id, label).
std::vector<std::pair<int, std::string>> menu_entries(FakePanel &panel, const std::string &service) {
  std::vector<std::pair<int, std::string>> out;
  const char *none[] = {nullptr};
  GVariant *reply = panel.call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                               g_variant_new("(ii^as)", 0, -1, none));
  if (!reply)
    return out;
  guint32 revision = 0;
  GVariant *layout = nullptr;
  g_variant_get(reply, "(u@(ia{sv}av))", &revision, &layout);
  GVariant *children = g_variant_get_child_value(layout, 2);
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    GVariant *boxed = g_variant_get_child_value(children, i);
    GVariant *child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant *props = nullptr;
    g_variant_get_child(child, 0, "i", &id);
    g_variant_get_child(child, 1, "@a{sv}", &props);
    const char *label = "";
    g_variant_lookup(props, "label", "&s", &label);
    out.emplace_back(id, label);
    g_variant_unref(props);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(layout);
  g_variant_unref(reply);
  return out;
}

TEST(Tray, APanelRegistersTheItemItsClickShowsAndItsMenuChooses) {
  const auto data = testing::use_temp_data_dir("tovk-tray", rt::real_clock());
  std::atomic<int> activations = 0;
  std::mutex mutex;
  std::vector<std::string> chosen;
  TrayHandlers handlers;
  handlers.on_menu = [&](const std::string &id) {
    std::lock_guard lock(mutex);
    chosen.push_back(id);
  };
  handlers.on_activate = [&] { ++activations; };
  auto made = gtk_loop().call(
      [&] { return make_platform_tray("tovk-test-tray", "", std::move(handlers)); });
  ASSERT_TRUE(made) << made.error();
  auto &tray = **made;
  ASSERT_TRUE(gtk_loop().call([&] {
    return tray.set_menu({{"show", "Show Dashboard"}, {"quit", "Quit"}}).has_value();
  }));
  // Neither a watcher nor an XEmbed tray runs yet: nothing shows the icon.
  EXPECT_FALSE(gtk_loop().call([&] { return tray.has_host(); }));

  // A panel that starts after the program still gets the item.
  FakePanel panel;
  panel.start();
  ASSERT_TRUE(eventually([&] { return panel.registered().size() == 1; }));
  EXPECT_TRUE(gtk_loop().call([&] { return tray.has_host(); }));
  const std::string item = panel.registered()[0];
  EXPECT_EQ(panel.string_property(item, "Id"), "tovk-test-tray");
  EXPECT_EQ(panel.string_property(item, "Title"), "");
  EXPECT_EQ(panel.string_property(item, "Status"), "Active");
  EXPECT_EQ(panel.string_property(item, "IconName"), "tovra"); // the program's own icon
  EXPECT_EQ(panel.string_property(item, "Menu"), "/MenuBar");
  const std::string theme = panel.string_property(item, "IconThemePath");
  EXPECT_TRUE(std::filesystem::exists(theme + "/hicolor/48x48/apps/tovra.png")) << theme;

  // The left click: the item's Activate. The middle click does nothing.
  GVariant *reply = panel.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                               "Activate", g_variant_new("(ii)", 10, 10));
  ASSERT_NE(reply, nullptr);
  g_variant_unref(reply);
  reply = panel.call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                     "SecondaryActivate", g_variant_new("(ii)", 10, 10));
  ASSERT_NE(reply, nullptr);
  g_variant_unref(reply);
  ASSERT_TRUE(eventually([&] { return activations == 1; }));

  // The menu follows the language; a choice reaches the handler with its id.
  ASSERT_TRUE(gtk_loop().call([&] {
    return tray.set_menu({{"show", "ড্যাশবোর্ড দেখুন"}, {"quit", "বন্ধ_করুন"}}).has_value();
  }));
  std::vector<std::pair<int, std::string>> entries;
  ASSERT_TRUE(eventually([&] {
    entries = menu_entries(panel, item);
    return entries.size() == 2 && entries[0].second == "ড্যাশবোর্ড দেখুন";
  }));
  EXPECT_EQ(entries[1].second, "বন্ধ__করুন"); // an underscore is no mnemonic mark
  reply = panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                     g_variant_new("(isvu)", entries[1].first, "clicked", g_variant_new_int32(0),
                                   0u));
  ASSERT_NE(reply, nullptr);
  g_variant_unref(reply);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(mutex);
    return chosen == std::vector<std::string>{"quit"};
  }));
  EXPECT_EQ(activations, 1);

  // The panel restarts: the item registers again.
  panel.stop();
  EXPECT_TRUE(eventually([&] { return !gtk_loop().call([&] { return tray.has_host(); }); }));
  panel.start();
  ASSERT_TRUE(eventually([&] { return panel.registered().size() == 2; }));
  EXPECT_EQ(panel.registered()[1], item);

  gtk_loop().call([&] {
    made->reset();
    return 0;
  });
  panel.stop();
  testing::drop_temp_data_dir(data);
}

TEST(Tray, AnXEmbedTrayCountsAsAHost) {
  auto made = gtk_loop().call([] { return make_platform_tray("tovk-test-tray", "dialog-information", {}); });
  ASSERT_TRUE(made) << made.error();
  EXPECT_FALSE(gtk_loop().call([&] { return (*made)->has_host(); }));
  // A window that takes the screen's tray selection stands for a desktop's tray.
  TestDisplay x;
  ASSERT_NE(x.d, nullptr);
  const Window owner = XCreateSimpleWindow(x.d, DefaultRootWindow(x.d), 0, 0, 1, 1, 0, 0, 0);
  const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x.d));
  XSetSelectionOwner(x.d, XInternAtom(x.d, selection.c_str(), False), owner, CurrentTime);
  XSync(x.d, False);
  EXPECT_TRUE(gtk_loop().call([&] { return (*made)->has_host(); }));
  XDestroyWindow(x.d, owner);
  XSync(x.d, False);
  gtk_loop().call([&] {
    made->reset();
    return 0;
  });
}

TEST(Notifier, AMissingServerIsIgnoredWithoutBlocking) {
  // No notification server runs here.
  auto notifier = make_platform_notifier("Tovra");
  const auto start = std::chrono::steady_clock::now();
  notifier->notify("Tovra screen capture failed", "No Groq API key is configured.");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

} // namespace
} // namespace tovk::host
