#include "shell/instance.h"

#include <mutex>
#include <utility>
#include <vector>

namespace tovk::shell {

std::string instance_id(std::optional<std::string_view> display) {
  std::string id(APP_ID);
  if (!display || display->empty())
    return id;
  id += '-';
  for (char c : *display) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_';
    id += keep ? c : '_';
  }
  return id;
}

struct SecondLaunchRelay::State {
  std::mutex mutex;
  host::EventLoop *loop = nullptr;
  std::function<void(host::LaunchRequest)> on_loop;
  std::vector<host::LaunchRequest> waiting;
  bool detached = false;

  // Called with `mutex` held; posting never runs the task inline on another thread.
  void post(host::LaunchRequest request) {
    loop->post([on_loop = on_loop, request = std::move(request)]() mutable {
      on_loop(std::move(request));
    });
  }
};

SecondLaunchRelay::SecondLaunchRelay() : state_(std::make_shared<State>()) {}

host::SecondLaunchHandler SecondLaunchRelay::handler() const {
  return [state = state_](host::LaunchRequest request) {
    std::lock_guard lock(state->mutex);
    if (state->detached)
      return;
    if (state->loop)
      state->post(std::move(request));
    else
      state->waiting.push_back(std::move(request));
  };
}

void SecondLaunchRelay::attach(host::EventLoop &loop,
                               std::function<void(host::LaunchRequest)> on_loop) {
  std::lock_guard lock(state_->mutex);
  state_->loop = &loop;
  state_->on_loop = std::move(on_loop);
  for (auto &request : std::exchange(state_->waiting, {}))
    state_->post(std::move(request));
}

void SecondLaunchRelay::detach() {
  std::lock_guard lock(state_->mutex);
  state_->detached = true;
  state_->loop = nullptr;
  state_->on_loop = nullptr;
  state_->waiting.clear();
}

} // namespace tovk::shell
