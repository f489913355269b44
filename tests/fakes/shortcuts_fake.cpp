#include "fakes/shortcuts_fake.h"

#include <functional>
#include <utility>

namespace tovk::fakes {

struct FakeShortcuts::State {
  std::mutex mutex;
  std::set<std::string> taken;
  std::optional<std::string> next_error;
  std::map<std::string, std::shared_ptr<host::ShortcutHandler>> active;
  std::vector<std::string> log;
  bool reports_releases = true;
};

std::shared_ptr<FakeShortcuts::State> FakeShortcuts::make_state() {
  return std::make_shared<State>();
}

namespace {

class FakeGrab final : public host::ShortcutGrab {
public:
  explicit FakeGrab(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~FakeGrab() override { undo_(); }

private:
  std::function<void()> undo_;
};

} // namespace

void FakeShortcuts::mark_taken(const host::Accelerator &accelerator) {
  std::lock_guard lock(state_->mutex);
  state_->taken.insert(host::describe_accelerator(accelerator));
}

void FakeShortcuts::fail_next(std::string error) {
  std::lock_guard lock(state_->mutex);
  state_->next_error = std::move(error);
}

std::vector<std::string> FakeShortcuts::active() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> out;
  for (const auto &[name, handler] : state_->active)
    out.push_back(name);
  return out;
}

std::vector<std::string> FakeShortcuts::log() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

bool FakeShortcuts::press(const host::Accelerator &accelerator, bool release) {
  std::shared_ptr<host::ShortcutHandler> handler;
  {
    std::lock_guard lock(state_->mutex);
    auto it = state_->active.find(host::describe_accelerator(accelerator));
    if (it == state_->active.end())
      return false;
    handler = it->second;
  }
  (*handler)(host::ShortcutState::pressed);
  if (release && reports_releases())
    (*handler)(host::ShortcutState::released);
  return true;
}

void FakeShortcuts::set_reports_releases(bool reports) {
  std::lock_guard lock(state_->mutex);
  state_->reports_releases = reports;
}

bool FakeShortcuts::reports_releases() const {
  std::lock_guard lock(state_->mutex);
  return state_->reports_releases;
}

std::expected<std::unique_ptr<host::ShortcutGrab>, std::string>
FakeShortcuts::do_grab(const host::Accelerator &accelerator, host::ShortcutHandler on_event) {
  const std::string name = host::describe_accelerator(accelerator);
  std::lock_guard lock(state_->mutex);
  if (state_->next_error) {
    state_->log.push_back("refuse " + name);
    return std::unexpected(*std::exchange(state_->next_error, std::nullopt));
  }
  if (state_->taken.contains(name)) {
    state_->log.push_back("refuse " + name);
    return std::unexpected(host::shortcut_taken_error(accelerator));
  }
  if (state_->active.contains(name)) {
    state_->log.push_back("refuse " + name);
    return std::unexpected(host::shortcut_duplicate_error(accelerator));
  }
  state_->active[name] = std::make_shared<host::ShortcutHandler>(std::move(on_event));
  state_->log.push_back("grab " + name);
  std::weak_ptr<State> weak = state_;
  return std::make_unique<FakeGrab>([weak, name] {
    if (auto state = weak.lock()) {
      std::lock_guard lock(state->mutex);
      state->active.erase(name);
      state->log.push_back("release " + name);
    }
  });
}

} // namespace tovk::fakes
