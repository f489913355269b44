#pragma once
// The event loop that owns every window: window work runs on its thread only.
#include <functional>

namespace tovk::host {

class EventLoop {
public:
  virtual ~EventLoop() = default;

  // Queues `task` to run on the loop thread. Any thread. When the loop has already
  // ended, or ends before the task runs, the task is dropped (destroyed unrun), so a
  // waiter holding a promise inside it sees a broken promise rather than hanging.
  virtual void post(std::function<void()> task) = 0;

  // Whether the caller is on the loop thread. Any thread.
  virtual bool on_loop_thread() const = 0;

  // Runs the loop until quit; returns the exit code given to quit. Loop thread only.
  virtual int run() = 0;

  // Asks the loop to end with `exit_code`. Any thread.
  virtual void quit(int exit_code) = 0;
};

} // namespace tovk::host
