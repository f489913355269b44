#include "fakes/shell_services_fake.h"

#include <functional>
#include <string>

namespace tovk::fakes {

std::vector<host::TrayMenuItem> FakeTray::menu() const {
  std::lock_guard lock(mutex_);
  return menu_;
}

std::size_t FakeTray::menus_set() const {
  std::lock_guard lock(mutex_);
  return menus_set_;
}

void FakeTray::fail_set_menu(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

void FakeTray::choose(const std::string &item_id) {
  if (handlers_.on_menu)
    handlers_.on_menu(item_id);
}

void FakeTray::activate() {
  if (handlers_.on_activate)
    handlers_.on_activate();
}

std::expected<void, std::string>
FakeTray::do_set_menu(const std::vector<host::TrayMenuItem> &items) {
  std::lock_guard lock(mutex_);
  if (error_)
    return std::unexpected(*error_);
  menu_ = items;
  ++menus_set_;
  return {};
}

std::vector<std::pair<std::string, std::string>> FakeNotifier::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void FakeNotifier::do_notify(std::string_view title, std::string_view body) {
  std::lock_guard lock(mutex_);
  shown_.emplace_back(std::string(title), std::string(body));
}

void FakeLaunchAtLogin::set_enabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

bool FakeLaunchAtLogin::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

std::vector<std::string> FakeLaunchAtLogin::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeLaunchAtLogin::fail(std::string call, std::string error) {
  std::lock_guard lock(mutex_);
  failures_[std::move(call)] = std::move(error);
}

std::optional<std::string> FakeLaunchAtLogin::take_failure(const std::string &call) {
  calls_.push_back(call);
  auto it = failures_.find(call);
  if (it == failures_.end())
    return std::nullopt;
  std::string error = std::move(it->second);
  failures_.erase(it);
  return error;
}

std::expected<bool, std::string> FakeLaunchAtLogin::do_is_enabled() {
  std::lock_guard lock(mutex_);
  if (auto error = take_failure("is_enabled"))
    return std::unexpected(*error);
  return enabled_;
}

std::expected<void, std::string> FakeLaunchAtLogin::do_enable() {
  std::lock_guard lock(mutex_);
  if (auto error = take_failure("enable"))
    return std::unexpected(*error);
  enabled_ = true;
  return {};
}

std::expected<void, std::string> FakeLaunchAtLogin::do_disable() {
  std::lock_guard lock(mutex_);
  if (auto error = take_failure("disable"))
    return std::unexpected(*error);
  enabled_ = false;
  return {};
}

namespace {

class FakeGuard final : public host::InstanceGuard {
public:
  explicit FakeGuard(std::function<void()> release) : release_(std::move(release)) {}
  ~FakeGuard() override { release_(); }

private:
  std::function<void()> release_;
};

} // namespace

void FakeSingleInstance::set_outcome(Outcome outcome, std::string error) {
  std::lock_guard lock(state_->mutex);
  state_->outcome = outcome;
  state_->error = std::move(error);
}

std::vector<host::LaunchRequest> FakeSingleInstance::claims() const {
  std::lock_guard lock(state_->mutex);
  return state_->claims;
}

bool FakeSingleInstance::held() const {
  std::lock_guard lock(state_->mutex);
  return state_->handler != nullptr;
}

bool FakeSingleInstance::second_launch(host::LaunchRequest request) {
  std::shared_ptr<host::SecondLaunchHandler> handler;
  {
    std::lock_guard lock(state_->mutex);
    handler = state_->handler;
  }
  if (!handler)
    return false;
  (*handler)(std::move(request));
  return true;
}

std::expected<std::unique_ptr<host::InstanceGuard>, std::string>
FakeSingleInstance::do_claim(const host::LaunchRequest &self,
                             host::SecondLaunchHandler on_second_launch) {
  std::lock_guard lock(state_->mutex);
  state_->claims.push_back(self);
  switch (state_->outcome) {
  case Outcome::fail:
    return std::unexpected(state_->error);
  case Outcome::second:
    return std::unique_ptr<host::InstanceGuard>();
  case Outcome::first:
    break;
  }
  state_->handler = std::make_shared<host::SecondLaunchHandler>(std::move(on_second_launch));
  std::weak_ptr<State> weak = state_;
  return std::make_unique<FakeGuard>([weak] {
    if (auto state = weak.lock()) {
      std::lock_guard lock(state->mutex);
      state->handler.reset();
    }
  });
}

std::vector<std::string> FakeUrlOpener::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

void FakeUrlOpener::fail(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

std::expected<void, std::string> FakeUrlOpener::do_open_url(std::string_view url) {
  std::lock_guard lock(mutex_);
  if (error_)
    return std::unexpected(*error_);
  opened_.emplace_back(url);
  return {};
}

struct FakeProcessLauncher::State {
  std::mutex mutex;
  long next_pid = 1;
  std::vector<Record> spawned;
  std::optional<std::string> spawn_error;
  bool ignore_terminate = false;
  std::map<long, bool> ignores; // pid -> ignores a polite kill
  std::map<long, int> exited;   // pid -> exit code
  std::vector<std::string> log;
};

std::shared_ptr<FakeProcessLauncher::State> FakeProcessLauncher::state() {
  if (!state_)
    state_ = std::make_shared<State>();
  return state_;
}

namespace {

class FakeChild final : public host::ChildProcess {
public:
  FakeChild(std::shared_ptr<FakeProcessLauncher::State> state, long pid)
      : state_(std::move(state)), pid_(pid) {}
  long pid() const override { return pid_; }

  std::expected<void, std::string> kill(bool force) override {
    std::lock_guard lock(state_->mutex);
    state_->log.push_back((force ? "kill " : "term ") + std::to_string(pid_));
    if (!state_->exited.contains(pid_) && (force || !state_->ignores[pid_]))
      state_->exited[pid_] = 128 + (force ? 9 : 15);
    return {};
  }

  std::expected<std::optional<int>, std::string> wait_for(std::chrono::milliseconds) override {
    std::lock_guard lock(state_->mutex);
    state_->log.push_back("wait " + std::to_string(pid_));
    auto it = state_->exited.find(pid_);
    if (it == state_->exited.end())
      return std::optional<int>();
    return std::optional<int>(it->second);
  }

private:
  std::shared_ptr<FakeProcessLauncher::State> state_;
  long pid_;
};

} // namespace

std::vector<FakeProcessLauncher::Record> FakeProcessLauncher::spawned() const {
  if (!state_)
    return {};
  std::lock_guard lock(state_->mutex);
  return state_->spawned;
}

void FakeProcessLauncher::fail_spawn(std::optional<std::string> error) {
  auto s = state();
  std::lock_guard lock(s->mutex);
  s->spawn_error = std::move(error);
}

void FakeProcessLauncher::ignore_terminate(bool ignore) {
  auto s = state();
  std::lock_guard lock(s->mutex);
  s->ignore_terminate = ignore;
}

void FakeProcessLauncher::exit(long pid, int code) {
  auto s = state();
  std::lock_guard lock(s->mutex);
  s->exited.emplace(pid, code);
}

std::vector<std::string> FakeProcessLauncher::log() const {
  if (!state_)
    return {};
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

std::expected<std::unique_ptr<host::ChildProcess>, std::string>
FakeProcessLauncher::do_spawn(const host::SpawnRequest &request) {
  auto s = state();
  std::lock_guard lock(s->mutex);
  if (s->spawn_error)
    return std::unexpected(*s->spawn_error);
  const long pid = s->next_pid++;
  s->spawned.push_back({request, pid});
  s->ignores[pid] = s->ignore_terminate;
  return std::make_unique<FakeChild>(s, pid);
}

} // namespace tovk::fakes
