// Desktop notifications through libnotify. Showing one is a D-Bus round trip that can
// stall when no notification server answers, so a thread "notifier" sends them and the
// callers never wait.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <pthread.h>

#include <libnotify/notify.h>

#include "host/platform.h"
#include "support/log.h"

namespace tovk::host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host";

class LibnotifyNotifier final : public Notifier {
public:
  explicit LibnotifyNotifier(std::string app_name) : app_name_(std::move(app_name)) {
    thread_ = std::thread([this] { run(); });
  }

  ~LibnotifyNotifier() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true; // notifications still queued are dropped
    }
    wake_.notify_one();
    thread_.join();
  }

protected:
  void do_notify(std::string_view title, std::string_view body) override {
    {
      std::lock_guard lock(mutex_);
      queue_.emplace_back(std::string(title), std::string(body));
    }
    wake_.notify_one();
  }

private:
  void run() {
    pthread_setname_np(pthread_self(), "notifier");
    bool ready = notify_init(app_name_.c_str());
    while (true) {
      std::pair<std::string, std::string> next;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
          break;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      if (!ready)
        ready = notify_init(app_name_.c_str());
      if (!ready) {
        TOVK_LOG_DEBUG(kTarget, "Notification not shown: libnotify could not start");
        continue;
      }
      NotifyNotification *n =
          notify_notification_new(next.first.c_str(), next.second.c_str(), nullptr);
      GError *error = nullptr;
      if (!notify_notification_show(n, &error)) {
        TOVK_LOG_DEBUG(kTarget, "Notification not shown: {}", error ? error->message : "unknown");
        g_clear_error(&error);
      }
      g_object_unref(n);
    }
    if (ready)
      notify_uninit();
  }

  std::string app_name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<std::string, std::string>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

} // namespace

std::unique_ptr<Notifier> make_platform_notifier(const std::string &app_name) {
  return std::make_unique<LibnotifyNotifier>(app_name);
}

} // namespace tovk::host
