#pragma once
// The event loop that owns every window: window work runs on its thread only.
#include <functional>
#include <future>
#include <memory>

namespace tovk::host {

class EventLoop {
public:
  virtual ~EventLoop() = default;

  // Queues `task` to run on the loop thread. Any thread. When the loop has already
  // ended, or ends before the task runs, the task is dropped (destroyed unrun), so a
  // waiter holding a promise inside it sees a broken promise rather than hanging.
  virtual void post(std::function<void()> task) = 0;

  // post() for a call on `owner`, which the queue holds only weakly: when the owner has
  // gone by the time the task would run, the task is dropped unrun. Any thread.
  void post_while_alive(std::weak_ptr<const void> owner, std::function<void()> task) {
    post([owner = std::move(owner), task = std::move(task)] {
      if (const auto held = owner.lock())
        task();
    });
  }

  // Whether the caller is on the loop thread. Any thread.
  virtual bool on_loop_thread() const = 0;

  // Runs the loop until quit; returns the exit code given to quit. Loop thread only.
  virtual int run() = 0;

  // Asks the loop to end with `exit_code`. Any thread.
  virtual void quit(int exit_code) = 0;
};

// Runs `op` on the loop thread and gives its answer: at once on the loop thread, else
// posted and waited for; `if_dropped` when the loop ends before running it. The caller
// must hold no lock that loop work may take. Any thread.
template <class T> T call_on_loop(EventLoop &loop, std::function<T()> op, T if_dropped) {
  if (loop.on_loop_thread())
    return op();
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> answer = promise->get_future();
  // The task must own the promise alone: when the loop drops it unrun, the promise breaks
  // and the wait below ends.
  loop.post([promise = std::move(promise), op = std::move(op)] { promise->set_value(op()); });
  try {
    return answer.get();
  } catch (const std::future_error &) {
    return if_dropped;
  }
}

} // namespace tovk::host
