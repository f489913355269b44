// The system's requests to end the program: SIGTERM (logout, `kill`), SIGINT (Control+C in
// a terminal) and SIGHUP (its terminal closed). GLib's Unix signal sources only note the
// signal in the handler and run the callback from the main loop, so the orderly stop
// runs on the loop thread with nothing but a flag touched inside the handler.
#include <csignal>
#include <utility>
#include <vector>

#include <glib-unix.h>
#include <glib.h>

#include "host/platform.h"
#include "support/log.h"

namespace tovk::host {

namespace {

constexpr std::string_view kTarget = "tovk_lib";

class UnixStopRequests final : public StopRequests {
public:
  explicit UnixStopRequests(std::function<void()> on_stop) : on_stop_(std::move(on_stop)) {
    for (Watch &watch : watches_) {
      watch.owner = this;
      watch.source = g_unix_signal_add(watch.signal, &UnixStopRequests::fire, &watch);
    }
  }
  ~UnixStopRequests() override {
    for (const Watch &watch : watches_)
      if (watch.source != 0)
        g_source_remove(watch.source);
  }
  UnixStopRequests(const UnixStopRequests &) = delete;
  UnixStopRequests &operator=(const UnixStopRequests &) = delete;

private:
  struct Watch {
    int signal;
    UnixStopRequests *owner = nullptr;
    guint source = 0;
  };

  static gboolean fire(gpointer data) {
    const auto *watch = static_cast<const Watch *>(data);
    TOVK_LOG_INFO(kTarget, "Stopping: the system sent signal {}", watch->signal);
    watch->owner->on_stop_();
    return G_SOURCE_CONTINUE;
  }

  std::function<void()> on_stop_;
  Watch watches_[3] = {{SIGTERM}, {SIGINT}, {SIGHUP}};
};

} // namespace

std::unique_ptr<StopRequests> watch_stop_requests(std::function<void()> on_stop) {
  return std::make_unique<UnixStopRequests>(std::move(on_stop));
}

} // namespace tovk::host
