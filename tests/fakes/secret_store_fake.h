#pragma once
// An in-memory SecretStore: can play "no secret service" and failing calls, and
// counts its calls. Thread-safe.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "host/secret_store.h"

namespace tovk::fakes {

class FakeSecretStore final : public host::SecretStore {
public:
  explicit FakeSecretStore(bool available = true) : available_(available) {}

  void set_available(bool available);
  // Every later get/set/remove fails with `error` (none: succeed again).
  void fail_with(std::optional<std::string> error);
  // The stored secret, read without going through the interface.
  std::optional<std::string> peek(const std::string &name) const;
  void put(const std::string &name, const std::string &secret);
  std::size_t get_calls() const;
  // While held, calls wait (a service waiting on a prompt) until released; calls() counts
  // those that began.
  void hold(bool held);
  std::size_t calls() const;
  // Waits (up to 10 s) until `n` calls have begun; whether they have.
  bool wait_for_calls(std::size_t n) const;

protected:
  bool do_available() override;
  std::expected<std::optional<std::string>, std::string> do_get(std::string_view name) override;
  std::expected<void, std::string> do_set(std::string_view name, std::string_view secret) override;
  std::expected<void, std::string> do_remove(std::string_view name) override;

private:
  void begin_call(std::unique_lock<std::mutex> &lock);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool held_ = false;
  std::size_t calls_ = 0;
  bool available_;
  std::optional<std::string> error_;
  std::map<std::string, std::string, std::less<>> secrets_;
  std::size_t get_calls_ = 0;
};

} // namespace tovk::fakes
