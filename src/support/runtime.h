#pragma once
// The process-wide async runtime: a small pool of threads running spawned tasks
// and timers, a separate pool for blocking work, and a clock abstraction so that
// delays (the store's delayed save, debounces) can be tested without sleeping.
// A task that throws is caught and logged (target "tovk_lib"); it never ends the
// process. Everything here may be called from any thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

namespace tovk::rt {

using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

// Shared by a timer's handle and its scheduler: the callback runs only while
// `cancelled` is false; `on_cancel` (set before the handle is returned) lets the
// scheduler free the timer early.
struct TimerToken {
  std::atomic<bool> cancelled{false};
  std::function<void()> on_cancel;
};

// A scheduled callback. Dropping the handle (or cancel()) cancels it unless it has
// started already; detach() lets it run with no handle. Move-only.
class [[nodiscard]] TimerHandle {
public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<TimerToken> token) : token_(std::move(token)) {}
  TimerHandle(TimerHandle &&) noexcept = default;
  TimerHandle &operator=(TimerHandle &&other) noexcept;
  TimerHandle(const TimerHandle &) = delete;
  TimerHandle &operator=(const TimerHandle &) = delete;
  ~TimerHandle() { cancel(); }

  void cancel();
  void detach() { token_.reset(); }

private:
  std::shared_ptr<TimerToken> token_;
};

// Time and timers. The real clock fires on the runtime's threads; ManualClock fires
// inside advance().
class Clock {
public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual TimerHandle run_after(Duration delay, std::function<void()> fn) = 0;
  // A blocking wait of the calling thread, for code whose steps must keep their pauses.
  virtual void sleep(Duration d) = 0;
};

// The steady clock with timers on the async runtime.
Clock &real_clock();

// A clock that moves only when told (or slept on). Callbacks due by the new time run inside
// advance(), on the calling thread, in order of due time (then of scheduling), with
// no lock of the clock held, so they may schedule again.
class ManualClock final : public Clock {
public:
  TimePoint now() const override;
  TimerHandle run_after(Duration delay, std::function<void()> fn) override;
  // Moves the clock on by `d` at once (timers due meanwhile run inside).
  void sleep(Duration d) override { advance(d); }
  void advance(Duration by);
  // Timers scheduled and neither fired nor cancelled.
  std::size_t pending() const;

private:
  struct Entry;
  mutable std::mutex mutex_;
  TimePoint now_{std::chrono::hours(1)};
  std::uint64_t next_seq_ = 0;
  std::multimap<std::pair<TimePoint, std::uint64_t>, std::shared_ptr<Entry>> timers_;
};

// Runs `task` on the async runtime (started on first use).
void spawn(std::function<void()> task);

// Runs `task` on the blocking pool (for work that waits: clipboard capture, I/O).
void spawn_blocking(std::function<void()> task);

// `fn` after `delay` on the async runtime.
TimerHandle run_after(Duration delay, std::function<void()> fn);

// Runs `fn` on the async runtime and gives its result (or exception) through a future.
template <class F> auto spawn_future(F fn) -> std::future<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
  auto fut = task->get_future();
  spawn([task] { (*task)(); });
  return fut;
}

// Stops both pools: running tasks are waited for, queued ones and pending timers are
// dropped. Called once at exit; later spawns are dropped with a logged warning.
void shutdown();

} // namespace tovk::rt
