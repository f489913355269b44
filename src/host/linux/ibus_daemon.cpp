#include "host/linux/ibus_daemon.h"

#include <cstdlib>
#include <cstring>

#include <csignal>

#include "host/linux/ibus_engine_type.h"
#include "host/linux/ibus_loop.h"
#include "support/log.h"

namespace tovk::host::linux_host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host::ibus";
// Both steps of reaching a daemon fit in the first switch-on's wait.
constexpr auto kConnectLimit = std::chrono::milliseconds(2 * kIbusStepMs + 100);
// After the daemon went away: how often and how long to look for the next one. A restart
// takes well under a second; a desktop whose daemon is gone for good costs nothing after.
// Typing that is on shows off once the wait is over: keys reach the applications untouched
// then, and the next switch-on takes the other path. A daemon that comes back later is
// found by its address file.
constexpr guint kReconnectEveryMs = 250;
constexpr auto kReconnectFor = std::chrono::seconds(8);

// The daemon's address, as ibus_get_address() finds it: IBUS_ADDRESS, else the address
// file of a daemon that is still alive. Read here: ibus_get_address() hands out a buffer it
// frees on its next call, and the toolkit's input module calls it on the main thread.
std::optional<std::string> daemon_address() {
  if (const gchar *fixed = g_getenv("IBUS_ADDRESS"); fixed && *fixed)
    return std::string(fixed);
  gchar *contents = nullptr;
  if (!g_file_get_contents(ibus_get_socket_path(), &contents, nullptr, nullptr))
    return std::nullopt;
  std::optional<std::string> address;
  long pid = -1;
  gchar **lines = g_strsplit(contents, "\n", -1);
  for (gchar **line = lines; *line; ++line) {
    if (g_str_has_prefix(*line, "IBUS_ADDRESS="))
      address = std::string(*line + std::strlen("IBUS_ADDRESS="));
    else if (g_str_has_prefix(*line, "IBUS_DAEMON_PID="))
      pid = std::strtol(*line + std::strlen("IBUS_DAEMON_PID="), nullptr, 10);
  }
  g_strfreev(lines);
  g_free(contents);
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
    return std::nullopt;
  if (address && address->empty())
    address.reset();
  return address;
}

} // namespace

void IbusDaemon::start(GType engine_type) {
  engine_type_ = engine_type;
  watch_address();
  connect();
  // A daemon that starts with the session may answer a moment after the program.
  reconnect_soon();
}

bool IbusDaemon::available() {
  std::unique_lock lock(state_mutex_);
  state_cv_.wait_for(lock, kConnectLimit, [&] { return tried_; });
  return registered_.load();
}

void IbusDaemon::connect() {
  if (connection_ || attempt_)
    return;
  const std::optional<std::string> address = daemon_address();
  if (!address) {
    attempt_done();
    return;
  }
  address_ = *address;
  attempt_ = g_cancellable_new();
  const std::uint64_t id = ++attempt_id_;
  arm_step_timer();
  struct Pending {
    IbusDaemon *self;
    std::uint64_t id;
  };
  g_dbus_connection_new_for_address(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, attempt_,
      [](GObject *, GAsyncResult *result, gpointer data) {
        const Pending pending = *static_cast<Pending *>(data);
        delete static_cast<Pending *>(data);
        GError *error = nullptr;
        GDBusConnection *connection = g_dbus_connection_new_for_address_finish(result, &error);
        if (pending.id != pending.self->attempt_id_) {
          // Overtaken by a newer attempt.
          if (connection) {
            g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
            g_object_unref(connection);
          }
          if (error)
            g_error_free(error);
          return;
        }
        pending.self->on_connected(connection, error);
      },
      new Pending{this, id});
}

void IbusDaemon::arm_step_timer() {
  loop_.start_timer(attempt_timer_, kIbusStepMs, [this] { step_timed_out(); });
}

void IbusDaemon::step_timed_out() {
  TOVK_LOG_INFO(kTarget, "ibus: the daemon did not answer in time");
  disconnect();
  attempt_done();
}

void IbusDaemon::end_attempt() {
  loop_.cancel_timer(attempt_timer_);
  if (attempt_) {
    g_cancellable_cancel(attempt_);
    g_object_unref(attempt_);
    attempt_ = nullptr;
  }
  ++attempt_id_; // answers still on their way belong to no attempt now
}

void IbusDaemon::on_connected(GDBusConnection *connection, GError *error) {
  if (!connection) {
    TOVK_LOG_INFO(kTarget, "ibus: no daemon answers at its address: {}",
                  error ? error->message : "unknown error");
    if (error)
      g_error_free(error);
    end_attempt();
    attempt_done();
    return;
  }
  connection_ = connection;
  ++connection_id_;
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
  closed_handler_ = g_signal_connect(
      connection_, "closed", G_CALLBACK(+[](GDBusConnection *, gboolean, GError *, gpointer data) {
        TOVK_LOG_INFO(kTarget, "ibus: the daemon's connection closed");
        auto *self = static_cast<IbusDaemon *>(data);
        self->disconnect();
        self->reconnect_soon();
      }),
      this);
  register_engine();
}

void IbusDaemon::register_engine() {
  factory_ = ibus_factory_new(connection_);
  g_object_ref_sink(factory_);
  ibus_factory_add_engine(factory_, kIbusEngineName, engine_type_);
  // The engine is told which client each focus is in: a word lost with an earlier daemon
  // goes back to its own kind of client, never to the daemon's stand-in.
  g_signal_connect(factory_, "create-engine",
                   G_CALLBACK(+[](IBusFactory *, const gchar *name, gpointer data) -> IBusEngine * {
                     auto *self = static_cast<IbusDaemon *>(data);
                     if (g_strcmp0(name, kIbusEngineName) != 0 || !self->connection_)
                       return nullptr;
                     return ibus_engine_with_focus_id(self->engine_type_, name, self->connection_);
                   }),
                   this);
  IBusComponent *component = ibus_component_new("com.tovk.app.Typing", "Tovra Bangla typing", "1.0",
                                                "GPL-2.0-or-later", "Tovra", "", "", "tovra");
  g_object_ref_sink(component);
  IBusEngineDesc *desc =
      ibus_engine_desc_new(kIbusEngineName, "Tovra Bangla", "Bangla from Roman keys", "bn",
                           "GPL-2.0-or-later", "Tovra", "", "us");
  ibus_component_add_engine(component, desc);
  GVariant *serialized = ibus_serializable_serialize(IBUS_SERIALIZABLE(component));
  g_object_unref(component);
  arm_step_timer();
  struct Pending {
    IbusDaemon *self;
    std::uint64_t id;
  };
  g_dbus_connection_call(
      connection_, kIbusService, kIbusPath, kIbusService, "RegisterComponent",
      g_variant_new("(v)", serialized), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, attempt_,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        const Pending pending = *static_cast<Pending *>(data);
        delete static_cast<Pending *>(data);
        GError *error = nullptr;
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply)
          g_variant_unref(reply);
        if (pending.id == pending.self->attempt_id_) {
          if (!reply)
            // Another framework's IBus front end (Fcitx5's) answers at the address but hosts
            // no engines: typing takes the other path there.
            TOVK_LOG_INFO(kTarget, "ibus: the daemon did not take the engine: {}",
                          error ? error->message : "unknown error");
          pending.self->on_registered(reply != nullptr);
        }
        if (error)
          g_error_free(error);
      },
      new Pending{this, attempt_id_});
}

void IbusDaemon::on_registered(bool ok) {
  end_attempt();
  if (!ok) {
    disconnect();
    attempt_done();
    return;
  }
  engine_signal_ = g_dbus_connection_signal_subscribe(
      connection_, nullptr, kIbusService, "GlobalEngineChanged", kIbusPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection *, const gchar *, const gchar *, const gchar *, const gchar *,
         GVariant *parameters, gpointer data) {
        auto *self = static_cast<IbusDaemon *>(data);
        const gchar *name = nullptr;
        g_variant_get(parameters, "(&s)", &name);
        if (name && self->events_.source_changed)
          self->events_.source_changed(name);
      },
      this, nullptr);
  registered_ = true;
  TOVK_LOG_INFO(kTarget, "ibus: the typing engine is registered");
  attempt_done();
  if (events_.registered)
    events_.registered();
}

void IbusDaemon::attempt_done() {
  {
    std::lock_guard lock(state_mutex_);
    tried_ = true;
  }
  state_cv_.notify_all();
  if (!registered_ && reconnecting_)
    next_try_soon();
}

void IbusDaemon::reconnect_soon() {
  if (registered_)
    return;
  reconnecting_ = true;
  reconnect_until_ = std::chrono::steady_clock::now() + kReconnectFor;
  if (!attempt_)
    next_try_soon();
}

void IbusDaemon::next_try_soon() {
  if (reconnect_source_)
    return;
  if (std::chrono::steady_clock::now() >= reconnect_until_) {
    reconnecting_ = false;
    daemon_gone();
    return;
  }
  loop_.start_timer(reconnect_source_, kReconnectEveryMs, [this] { connect(); });
}

void IbusDaemon::disconnect() {
  end_attempt();
  const bool was_registered = registered_.exchange(false);
  if (engine_signal_ && connection_)
    g_dbus_connection_signal_unsubscribe(connection_, engine_signal_);
  engine_signal_ = 0;
  if (events_.losing)
    events_.losing(was_registered);
  if (factory_) {
    ibus_object_destroy(IBUS_OBJECT(factory_));
    g_object_unref(factory_);
    factory_ = nullptr;
  }
  if (connection_) {
    if (closed_handler_)
      g_signal_handler_disconnect(connection_, closed_handler_);
    closed_handler_ = 0;
    g_dbus_connection_close(connection_, nullptr, nullptr, nullptr);
    g_object_unref(connection_);
    connection_ = nullptr;
  }
}

void IbusDaemon::watch_address() {
  if (g_getenv("IBUS_ADDRESS"))
    return; // a fixed address: nothing to watch
  GFile *file = g_file_new_for_path(ibus_get_socket_path());
  monitor_ = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (!monitor_)
    return;
  g_signal_connect(
      monitor_, "changed",
      G_CALLBACK(+[](GFileMonitor *, GFile *, GFile *, GFileMonitorEvent event, gpointer data) {
        if (event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT &&
            event != G_FILE_MONITOR_EVENT_CREATED)
          return;
        auto *self = static_cast<IbusDaemon *>(data);
        // The same daemon rewriting its file keeps the engine it has.
        const std::optional<std::string> address = daemon_address();
        if ((self->connection_ || self->attempt_) && address && self->address_ == *address)
          return;
        self->disconnect();
        self->connect();
        self->reconnect_soon();
      }),
      this);
}

void IbusDaemon::daemon_gone() {
  TOVK_LOG_INFO(kTarget, "ibus: no daemon to type through");
  if (events_.gone)
    events_.gone();
}

std::optional<IbusDaemon::Left> IbusDaemon::leave() {
  if (!connection_ || !registered_)
    return std::nullopt;
  const gchar *unique = g_dbus_connection_get_unique_name(connection_);
  Left left{address_, unique ? unique : ""};
  disconnect();
  return left;
}

} // namespace tovk::host::linux_host
