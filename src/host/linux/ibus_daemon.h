#pragma once
// The engine's connection to ibus-daemon and its registration there: a connection of its
// own, not libibus's IBusBus (that object is one per process, and the toolkit's input
// module of this program's own windows may hold it on the main loop). A factory, a
// component and an engine description are sent over the bus; nothing is installed. After
// the daemon restarts (its address file changes, or the connection closes) the engine is
// registered again. Loop thread, but for available().
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <ibus.h>

namespace tovk::host::linux_host {

class IbusLoop;

inline constexpr const char *kIbusEngineName = "tovra";
inline constexpr const char *kIbusService = "org.freedesktop.IBus";
inline constexpr const char *kIbusPath = "/org/freedesktop/IBus";
// Each step of reaching a daemon (the connection, then the engine's registration) is given
// this long: a daemon that is stopped still accepts connections but never answers, and the
// engine's thread goes on serving meanwhile.
inline constexpr guint kIbusStepMs = 1500;

class IbusDaemon {
public:
  struct Events {
    // The engine is registered with a daemon (connection() answers).
    std::function<void()> registered;
    // The connection is going; `was_registered`: the engine was registered over it. The
    // engines the daemon made go right after.
    std::function<void(bool was_registered)> losing;
    // The daemon went away and none came back within the wait.
    std::function<void()> gone;
    // The daemon's input source is now `name`.
    std::function<void(const std::string &name)> source_changed;
  };

  IbusDaemon(IbusLoop &loop, Events events) : loop_(loop), events_(std::move(events)) {}

  // Starts watching for a daemon and reaching it. `engine_type`: the engine the daemon
  // makes through this process's factory.
  void start(GType engine_type);

  // Whether the engine is registered with a daemon; waits for the first attempt to reach
  // one (bounded). Any thread.
  bool available();

  bool registered() const { return registered_.load(); }
  GDBusConnection *connection() const { return connection_; }
  // Which connection an answer belongs to.
  std::uint64_t connection_id() const { return connection_id_; }

  // The engine leaves the daemon: the connection closes. Where the daemon was reached
  // and the name the engine had on its bus, for a plain connection to wait until the daemon
  // has seen the engine go; none when the engine was not registered.
  struct Left {
    std::string address;
    std::string name;
  };
  std::optional<Left> leave();

private:
  void connect();
  void on_connected(GDBusConnection *connection, GError *error);
  void register_engine();
  void on_registered(bool ok);
  void attempt_done();
  void arm_step_timer();
  void step_timed_out();
  void end_attempt();
  void next_try_soon();
  void disconnect();
  void watch_address();
  void reconnect_soon();
  void daemon_gone();

  IbusLoop &loop_;
  GType engine_type_ = G_TYPE_INVALID;
  Events events_;

  std::mutex state_mutex_;
  std::condition_variable state_cv_;
  bool tried_ = false;
  std::atomic<bool> registered_{false};

  GDBusConnection *connection_ = nullptr;
  std::uint64_t connection_id_ = 0;
  std::string address_; // the daemon's address connection_ was made to
  guint reconnect_source_ = 0;
  bool reconnecting_ = false;
  std::chrono::steady_clock::time_point reconnect_until_;
  // The connection or registration under way, if any: cancelled when it takes too long or a
  // newer daemon shows up.
  GCancellable *attempt_ = nullptr;
  guint attempt_timer_ = 0;
  std::uint64_t attempt_id_ = 0;
  IBusFactory *factory_ = nullptr;
  guint closed_handler_ = 0;
  guint engine_signal_ = 0;
  GFileMonitor *monitor_ = nullptr;
};

} // namespace tovk::host::linux_host
