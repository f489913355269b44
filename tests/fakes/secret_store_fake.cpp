#include "fakes/secret_store_fake.h"

#include <chrono>

namespace tovk::fakes {

void FakeSecretStore::set_available(bool available) {
  std::lock_guard lock(mutex_);
  available_ = available;
}

void FakeSecretStore::fail_with(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  error_ = std::move(error);
}

std::optional<std::string> FakeSecretStore::peek(const std::string &name) const {
  std::lock_guard lock(mutex_);
  auto it = secrets_.find(name);
  return it == secrets_.end() ? std::nullopt : std::optional(it->second);
}

void FakeSecretStore::put(const std::string &name, const std::string &secret) {
  std::lock_guard lock(mutex_);
  secrets_[name] = secret;
}

std::size_t FakeSecretStore::get_calls() const {
  std::lock_guard lock(mutex_);
  return get_calls_;
}

void FakeSecretStore::hold(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  changed_.notify_all();
}

std::size_t FakeSecretStore::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

bool FakeSecretStore::wait_for_calls(std::size_t n) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return calls_ >= n; });
}

void FakeSecretStore::begin_call(std::unique_lock<std::mutex> &lock) {
  ++calls_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return !held_; });
}

bool FakeSecretStore::do_available() {
  std::lock_guard lock(mutex_);
  return available_;
}

std::expected<std::optional<std::string>, std::string>
FakeSecretStore::do_get(std::string_view name) {
  std::unique_lock lock(mutex_);
  begin_call(lock);
  ++get_calls_;
  if (error_)
    return std::unexpected(*error_);
  auto it = secrets_.find(name);
  if (it == secrets_.end())
    return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

std::expected<void, std::string> FakeSecretStore::do_set(std::string_view name,
                                                         std::string_view secret) {
  std::unique_lock lock(mutex_);
  begin_call(lock);
  if (error_)
    return std::unexpected(*error_);
  secrets_.insert_or_assign(std::string(name), std::string(secret));
  return {};
}

std::expected<void, std::string> FakeSecretStore::do_remove(std::string_view name) {
  std::unique_lock lock(mutex_);
  begin_call(lock);
  if (error_)
    return std::unexpected(*error_);
  if (auto it = secrets_.find(name); it != secrets_.end())
    secrets_.erase(it);
  return {};
}

} // namespace tovk::fakes
