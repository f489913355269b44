#include "support/runtime.h"

#include <exception>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>

#include "support/log.h"

namespace tovk::rt {

TimerHandle &TimerHandle::operator=(TimerHandle &&other) noexcept {
  if (this != &other) {
    cancel();
    token_ = std::move(other.token_);
  }
  return *this;
}

void TimerHandle::cancel() {
  if (!token_)
    return;
  if (!token_->cancelled.exchange(true) && token_->on_cancel)
    token_->on_cancel();
  token_.reset();
}

namespace {

void run_guarded(const std::function<void()> &fn) noexcept {
  try {
    fn();
  } catch (const std::exception &e) {
    TOVK_LOG_ERROR("tovk_lib", "A background task failed: {}", e.what());
  } catch (...) {
    TOVK_LOG_ERROR("tovk_lib", "A background task failed with an unknown error");
  }
}

std::size_t async_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n < 2 ? 2 : (n > 4 ? 4 : n);
}

constexpr std::size_t BLOCKING_THREADS = 8;

class Runtime {
public:
  Runtime() : guard_(asio::make_work_guard(io_)) {
    const std::size_t n = async_threads();
    for (std::size_t i = 0; i < n; ++i)
      threads_.emplace_back([this, i] {
        const std::string name = "tovk-rt-" + std::to_string(i);
        pthread_setname_np(pthread_self(), name.c_str());
        io_.run();
      });
  }
  ~Runtime() { stop(); }

  void stop() {
    std::lock_guard lock(stop_mutex_);
    if (stopped_.exchange(true))
      return;
    guard_.reset();
    io_.stop();
    for (auto &t : threads_)
      if (t.joinable() && t.get_id() != std::this_thread::get_id())
        t.join();
      else if (t.joinable())
        t.detach();
    blocking_.stop();
    blocking_.join();
  }

  bool stopped() const { return stopped_.load(); }
  asio::io_context &io() { return io_; }
  asio::thread_pool &blocking() { return blocking_; }

private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;
  asio::thread_pool blocking_{BLOCKING_THREADS};
  std::mutex stop_mutex_;
  std::atomic<bool> stopped_{false};
};

Runtime &runtime() {
  static Runtime r;
  return r;
}

bool refuse_if_stopped() {
  if (!runtime().stopped())
    return false;
  TOVK_LOG_WARN("tovk_lib", "A task was dropped because the program is stopping");
  return true;
}

class RealClock final : public Clock {
public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  TimerHandle run_after(Duration delay, std::function<void()> fn) override {
    return rt::run_after(delay, std::move(fn));
  }
  void sleep(Duration d) override { std::this_thread::sleep_for(d); }
};

} // namespace

Clock &real_clock() {
  static RealClock c;
  return c;
}

void spawn(std::function<void()> task) {
  if (refuse_if_stopped())
    return;
  asio::post(runtime().io(), [task = std::move(task)] { run_guarded(task); });
}

void spawn_blocking(std::function<void()> task) {
  if (refuse_if_stopped())
    return;
  asio::post(runtime().blocking(), [task = std::move(task)] { run_guarded(task); });
}

TimerHandle run_after(Duration delay, std::function<void()> fn) {
  auto token = std::make_shared<TimerToken>();
  if (refuse_if_stopped())
    return TimerHandle(std::move(token));
  auto &io = runtime().io();
  auto timer = std::make_shared<asio::steady_timer>(io, delay);
  // Timers are not safe to touch from several threads: cancel on the runtime itself.
  token->on_cancel = [&io, weak = std::weak_ptr<asio::steady_timer>(timer)] {
    asio::post(io, [weak] {
      if (auto t = weak.lock())
        t->cancel();
    });
  };
  timer->async_wait([timer, token, fn = std::move(fn)](const std::error_code &ec) {
    if (ec || token->cancelled.load())
      return;
    run_guarded(fn);
  });
  return TimerHandle(std::move(token));
}

void shutdown() {
  runtime().stop();
}

// ---- ManualClock ---------------------------------------------------------------------

struct ManualClock::Entry {
  std::shared_ptr<TimerToken> token;
  std::function<void()> fn;
};

TimePoint ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

TimerHandle ManualClock::run_after(Duration delay, std::function<void()> fn) {
  auto token = std::make_shared<TimerToken>();
  std::lock_guard lock(mutex_);
  timers_.emplace(std::pair{now_ + delay, next_seq_++},
                  std::make_shared<Entry>(Entry{token, std::move(fn)}));
  return TimerHandle(std::move(token));
}

void ManualClock::advance(Duration by) {
  std::unique_lock lock(mutex_);
  const TimePoint target = now_ + by;
  for (;;) {
    auto it = timers_.begin();
    if (it == timers_.end() || it->first.first > target)
      break;
    now_ = it->first.first;
    auto entry = std::move(it->second);
    timers_.erase(it);
    if (entry->token->cancelled.load())
      continue;
    lock.unlock();
    run_guarded(entry->fn);
    lock.lock();
  }
  now_ = target;
}

std::size_t ManualClock::pending() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto &[_, e] : timers_)
    if (!e->token->cancelled.load())
      ++n;
  return n;
}

} // namespace tovk::rt
