#include "fakes/key_hook_fake.h"

#include <algorithm>
#include <utility>

namespace tovk::fakes {

struct FakeKeyHooks::State {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::optional<std::string> install_error;
  std::optional<std::string> make_error;
  struct Active {
    std::string key;
    const host::HookedKeyHandler *handler;
    std::uint64_t id;
    const bool *stopped; // the hook's flag: a stopped hook is leaving, not installed
  };
  std::vector<Active> active;
  std::vector<std::string> made;
  std::uint64_t next_id = 1;
};

namespace {

class FakeKeyHook final : public host::SingleKeyHook {
public:
  FakeKeyHook(std::shared_ptr<FakeKeyHooks::State> state, std::string key)
      : state_(std::move(state)), key_(std::move(key)) {}

  std::expected<void, std::string> run(const host::HookedKeyHandler &on_key) override {
    std::unique_lock lock(state_->mutex);
    if (stopped_)
      return {};
    if (state_->install_error)
      return std::unexpected(*std::exchange(state_->install_error, std::nullopt));
    const std::uint64_t id = state_->next_id++;
    state_->active.push_back({key_, &on_key, id, &stopped_});
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] { return stopped_; });
    std::erase_if(state_->active, [&](const auto &a) { return a.id == id; });
    state_->changed.notify_all();
    return {};
  }

  void stop() override {
    std::lock_guard lock(state_->mutex);
    stopped_ = true;
    state_->changed.notify_all();
  }

private:
  std::shared_ptr<FakeKeyHooks::State> state_;
  std::string key_;
  bool stopped_ = false; // guarded by state_->mutex
};

} // namespace

FakeKeyHooks::FakeKeyHooks() : state_(std::make_shared<State>()) {}

host::SingleKeyHookFactory FakeKeyHooks::factory() {
  return [state = state_](const std::string &key)
             -> std::expected<std::unique_ptr<host::SingleKeyHook>, std::string> {
    std::lock_guard lock(state->mutex);
    if (state->make_error)
      return std::unexpected(*std::exchange(state->make_error, std::nullopt));
    state->made.push_back(key);
    return std::make_unique<FakeKeyHook>(state, key);
  };
}

void FakeKeyHooks::fail_next_install(std::string error) {
  std::lock_guard lock(state_->mutex);
  state_->install_error = std::move(error);
}

void FakeKeyHooks::fail_next_make(std::string error) {
  std::lock_guard lock(state_->mutex);
  state_->make_error = std::move(error);
}

bool FakeKeyHooks::wait_installed(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, limit, [&] {
    return static_cast<std::size_t>(std::count_if(state_->active.begin(), state_->active.end(),
                                                  [](const auto &a) { return !*a.stopped; })) ==
           count;
  });
}

std::vector<std::string> FakeKeyHooks::installed() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> out;
  for (const auto &a : state_->active)
    if (!*a.stopped)
      out.push_back(a.key);
  return out;
}

std::vector<std::string> FakeKeyHooks::made() const {
  std::lock_guard lock(state_->mutex);
  return state_->made;
}

std::optional<host::HookVerdict> FakeKeyHooks::send(const host::HookedKeyEvent &event) {
  // The handler is called with the lock held: the hook's run() cannot return (and its
  // handler die) meanwhile, as a real hook's thread is busy while it handles an event.
  std::lock_guard lock(state_->mutex);
  for (auto it = state_->active.rbegin(); it != state_->active.rend(); ++it)
    if (!*it->stopped)
      return (*it->handler)(event);
  return std::nullopt;
}

} // namespace tovk::fakes
