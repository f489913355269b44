#pragma once
// The engine's own thread ("phonetic-ibus") and main context: everything that touches IBus
// runs there, and other threads hand it jobs. Its own context, so that a key typed in one
// of this program's own windows (an IBus client too) never waits on the loop handling it.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <glib.h>

namespace tovk::host::linux_host {

class IbusLoop {
public:
  // Lives for the whole process, like the engine it serves: never destroyed.
  IbusLoop();

  // Starts the thread: `first` runs on it, then its loop.
  void start(std::function<void()> first);

  // Runs `fn` on the thread and waits for it (bounded); false when it did not run in time.
  // `fn` must own what it uses: it may still run after a timeout. Jobs run from the
  // thread's loop, or at once while the thread works them off (work_off_jobs). Any thread;
  // on the loop's own thread `fn` runs at once.
  bool call(std::function<void()> fn);

  // Loop thread: runs the jobs handed over so far.
  void drain_jobs();
  // Loop thread: waits up to `limit` for a job to be handed over.
  void wait_for_job(std::chrono::milliseconds limit);

  bool on_thread() const { return std::this_thread::get_id() == thread_.get_id(); }
  GMainContext *context() const { return ctx_; }

  // Loop thread: runs `fn` once after `ms` unless cancelled first; `slot` holds its source
  // meanwhile and is 0 again once it ran or was cancelled.
  void start_timer(guint &slot, guint ms, std::function<void()> fn);
  void cancel_timer(guint &slot);

private:
  struct Job {
    std::function<void()> fn;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };

  std::thread thread_;
  GMainContext *ctx_ = g_main_context_new();
  GMainLoop *loop_ = g_main_loop_new(ctx_, FALSE);
  std::mutex jobs_mutex_;
  std::condition_variable jobs_cv_;
  std::deque<std::shared_ptr<Job>> jobs_;
};

} // namespace tovk::host::linux_host
