#include "host/linux/ibus_loop.h"

#include <pthread.h>

namespace tovk::host::linux_host {

namespace {
// A job runs at once unless the daemon hangs the thread.
constexpr auto kJobLimit = std::chrono::milliseconds(2000);
} // namespace

IbusLoop::IbusLoop() = default;

void IbusLoop::start(std::function<void()> first) {
  thread_ = std::thread([this, first = std::move(first)] {
    pthread_setname_np(pthread_self(), "phonetic-ibus");
    g_main_context_push_thread_default(ctx_);
    first();
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(ctx_);
  });
}

bool IbusLoop::call(std::function<void()> fn) {
  if (on_thread()) {
    fn();
    return true;
  }
  auto job = std::make_shared<Job>();
  job->fn = std::move(fn);
  {
    std::lock_guard lock(jobs_mutex_);
    jobs_.push_back(job);
  }
  jobs_cv_.notify_all();
  g_main_context_invoke_full(
      ctx_, G_PRIORITY_HIGH,
      [](gpointer self) -> gboolean {
        static_cast<IbusLoop *>(self)->drain_jobs();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  std::unique_lock lock(job->m);
  return job->cv.wait_for(lock, kJobLimit, [&] { return job->done; });
}

void IbusLoop::drain_jobs() {
  while (true) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard lock(jobs_mutex_);
      if (jobs_.empty())
        return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job->fn();
    {
      std::lock_guard lock(job->m);
      job->done = true;
    }
    job->cv.notify_all();
  }
}

void IbusLoop::wait_for_job(std::chrono::milliseconds limit) {
  std::unique_lock lock(jobs_mutex_);
  jobs_cv_.wait_for(lock, limit, [&] { return !jobs_.empty(); });
}

void IbusLoop::start_timer(guint &slot, guint ms, std::function<void()> fn) {
  cancel_timer(slot);
  struct Shot {
    guint *slot;
    std::function<void()> fn;
  };
  GSource *timer = g_timeout_source_new(ms);
  g_source_set_callback(
      timer,
      [](gpointer data) -> gboolean {
        Shot &shot = *static_cast<Shot *>(data);
        *shot.slot = 0;
        shot.fn();
        return G_SOURCE_REMOVE;
      },
      new Shot{&slot, std::move(fn)}, [](gpointer data) { delete static_cast<Shot *>(data); });
  slot = g_source_attach(timer, ctx_);
  g_source_unref(timer);
}

void IbusLoop::cancel_timer(guint &slot) {
  if (slot)
    g_source_destroy(g_main_context_find_source_by_id(ctx_, slot));
  slot = 0;
}

} // namespace tovk::host::linux_host
