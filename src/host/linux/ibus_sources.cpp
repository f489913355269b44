#include "host/linux/ibus_sources.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <ibus.h>

#include "host/linux/ibus_daemon.h"
#include "support/log.h"
#include "support/paths.h"

namespace tovk::host::linux_host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host::ibus";
// Where the user's own input source is kept while typing holds the daemon's.
constexpr const char *kUserSourceFile = "input-source-before-typing";
// How long typing off (and the program's end) waits for the daemon to take the user's own
// input source back.
constexpr auto kGiveBackLimit = std::chrono::milliseconds(1500);

std::optional<std::filesystem::path> user_source_file() {
  auto dir = paths::app_local_data_dir();
  if (!dir)
    return std::nullopt;
  return *dir / kUserSourceFile;
}

} // namespace

IbusSources::IbusSources(IbusDaemon &daemon, std::function<void()> let_go)
    : daemon_(daemon), let_go_(std::move(let_go)), user_(kIbusEngineName, user_source_file()) {}

bool IbusSources::left_by_earlier_run() {
  std::error_code ignored;
  const auto file = user_source_file();
  return file && std::filesystem::exists(*file, ignored);
}

void IbusSources::typing_on() {
  if (owner_.typing_on() == InputSourceOwner::Action::select) {
    user_.taking();
    make_global();
  }
}

void IbusSources::typing_off() {
  owner_.typing_off();
}

void IbusSources::registered(std::function<void()> then) {
  const auto action = owner_.registered();
  read([this, action, then = std::move(then)](std::string current) {
    user_.seen(current);
    daemon_source_ = current;
    if (action == InputSourceOwner::Action::select) {
      user_.taking();
      make_global();
    } else if (owner_.on()) {
      user_.taking(); // typing went on meanwhile, before the source was known
    } else if (user_.keeps_one()) {
      // An earlier run ended while typing held the daemon (a crash): a daemon left with no
      // source, or with this program's, gets the user's back; one the user has set since
      // keeps it.
      if (current.empty() || current == kIbusEngineName) {
        daemon_source_ = kIbusEngineName; // left holding it: give it back as from our engine
        give_back({});
      } else {
        user_.given_back();
      }
    }
    if (then)
      then();
  });
}

void IbusSources::changed(const std::string &name) {
  daemon_source_ = name;
  user_.seen(name);
  switch (owner_.source_changed(name == kIbusEngineName)) {
  case InputSourceOwner::Action::none:
    return;
  case InputSourceOwner::Action::select:
    make_global();
    return;
  case InputSourceOwner::Action::switched_away:
    break;
  }
  TOVK_LOG_INFO(kTarget, "ibus: the desktop switched to another input source");
  if (let_go_)
    let_go_();
}

void IbusSources::lost() {
  owner_.lost();
  daemon_source_.clear();
}

void IbusSources::leave() {
  std::string source = daemon_source_;
  if (source.empty() || source == kIbusEngineName)
    source = user_.to_give_back(preload_);
  const std::optional<IbusDaemon::Left> left = daemon_.leave();
  if (!left)
    return;
  const std::string &address = left->address;
  const std::string &name = left->name;
  GError *error = nullptr;
  GDBusConnection *plain = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!plain) {
    TOVK_LOG_WARN(kTarget, "ibus: could not select the input source before typing ({}): {}", source,
                  error ? error->message : "no daemon");
    if (error)
      g_error_free(error);
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + kGiveBackLimit;
  // The daemon drops the source once it has seen the engine's connection go.
  while (!name.empty() && std::chrono::steady_clock::now() < deadline) {
    GVariant *has = g_dbus_connection_call_sync(
        plain, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
    gboolean owned = FALSE;
    if (has) {
      g_variant_get(has, "(b)", &owned);
      g_variant_unref(has);
    }
    if (!has || !owned)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  GVariant *reply = g_dbus_connection_call_sync(
      plain, kIbusService, kIbusPath, kIbusService, "SetGlobalEngine",
      g_variant_new("(s)", source.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
  if (reply) {
    g_variant_unref(reply);
    user_.given_back();
    TOVK_LOG_INFO(kTarget, "ibus: the input source before typing is selected again");
  } else {
    TOVK_LOG_WARN(kTarget, "ibus: could not select the input source before typing ({})", source);
  }
  g_dbus_connection_close_sync(plain, nullptr, nullptr);
  g_object_unref(plain);
}

void IbusSources::read(std::function<void(std::string)> then) {
  if (!daemon_.connection()) {
    then("");
    return;
  }
  struct Pending {
    IbusSources *self;
    std::function<void(std::string)> then;
    std::uint64_t connection;
  };
  g_dbus_connection_call(
      daemon_.connection(), kIbusService, kIbusPath, "org.freedesktop.DBus.Properties", "GetAll",
      g_variant_new("(s)", kIbusService), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
      kIbusStepMs, nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending *>(data));
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        std::string current;
        if (reply) {
          GVariant *properties = g_variant_get_child_value(reply, 0);
          if (GVariant *engine = g_variant_lookup_value(properties, "GlobalEngine", nullptr)) {
            GVariant *serialized = g_variant_get_variant(engine);
            IBusSerializable *desc = ibus_serializable_deserialize(serialized);
            if (desc && IBUS_IS_ENGINE_DESC(desc))
              current = ibus_engine_desc_get_name(IBUS_ENGINE_DESC(desc));
            if (desc)
              g_object_unref(desc);
            g_variant_unref(serialized);
            g_variant_unref(engine);
          }
          if (GVariant *preload =
                  g_variant_lookup_value(properties, "PreloadEngines", G_VARIANT_TYPE("as"))) {
            pending->self->preload_.clear();
            GVariantIter it;
            const gchar *name = nullptr;
            g_variant_iter_init(&it, preload);
            while (g_variant_iter_next(&it, "&s", &name))
              pending->self->preload_.emplace_back(name);
            g_variant_unref(preload);
          }
          g_variant_unref(properties);
          g_variant_unref(reply);
        }
        if (pending->connection == pending->self->daemon_.connection_id())
          pending->then(std::move(current));
      },
      new Pending{this, std::move(then), daemon_.connection_id()});
}

void IbusSources::give_back(std::function<void()> done) {
  const bool ours = daemon_source_ == kIbusEngineName;
  if (!daemon_.connection() || !ours) {
    if (!ours)
      user_.given_back(); // the user chose a source of their own meanwhile
    if (done)
      done();
    return;
  }
  const std::string name = user_.to_give_back(preload_);
  struct Pending {
    IbusSources *self;
    std::function<void()> done;
    std::string name;
  };
  g_dbus_connection_call(
      daemon_.connection(), kIbusService, kIbusPath, kIbusService, "SetGlobalEngine",
      g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
      static_cast<gint>(kGiveBackLimit.count()), nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending *>(data));
        GError *error = nullptr;
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply) {
          g_variant_unref(reply);
          pending->self->daemon_source_ = pending->name;
          pending->self->user_.given_back();
          TOVK_LOG_INFO(kTarget, "ibus: the input source before typing is selected again");
        } else {
          TOVK_LOG_WARN(kTarget, "ibus: could not select the input source before typing ({}): {}",
                        pending->name, error ? error->message : "no answer");
        }
        if (error)
          g_error_free(error);
        if (pending->done)
          pending->done();
      },
      new Pending{this, std::move(done), name});
}

void IbusSources::make_global() {
  if (!daemon_.connection())
    return;
  g_dbus_connection_call(
      daemon_.connection(), kIbusService, kIbusPath, kIbusService, "SetGlobalEngine",
      g_variant_new("(s)", kIbusEngineName), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        GError *error = nullptr;
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        // The daemon says nothing when the engine was its source already: its answer is the
        // sign that a later change of source is the user's.
        if (reply) {
          g_variant_unref(reply);
          auto *self = static_cast<IbusSources *>(data);
          self->owner_.selected();
          self->daemon_source_ = kIbusEngineName;
          // Typing went off while the daemon was switching to the engine.
          if (!self->owner_.on())
            self->give_back({});
        }
        if (error) {
          TOVK_LOG_WARN(kTarget, "ibus: could not select the engine: {}", error->message);
          g_error_free(error);
        }
      },
      this);
}

} // namespace tovk::host::linux_host
