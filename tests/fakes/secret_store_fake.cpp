#include "fakes/secret_store_fake.h"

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

bool FakeSecretStore::do_available() {
  std::lock_guard lock(mutex_);
  return available_;
}

std::expected<std::optional<std::string>, std::string>
FakeSecretStore::do_get(std::string_view name) {
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
  if (error_)
    return std::unexpected(*error_);
  secrets_.insert_or_assign(std::string(name), std::string(secret));
  return {};
}

std::expected<void, std::string> FakeSecretStore::do_remove(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (error_)
    return std::unexpected(*error_);
  if (auto it = secrets_.find(name); it != secrets_.end())
    secrets_.erase(it);
  return {};
}

} // namespace tovk::fakes
