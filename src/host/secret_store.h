#pragma once
// A place for secrets (the AI service's key) outside the settings file: the
// desktop's secret service on Linux (libsecret), an in-memory fake in tests.
// Secrets are never logged and never put into an error text. Thread-safe.
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovk::host {

// The error of a lookup whose entry exists in a locked keyring: the secret is there but
// cannot be read until the user unlocks it. Never "no secret".
inline constexpr std::string_view SECRET_LOCKED = "The keyring that holds the secret is locked.";

// Every call on a secret service ends within this bound; one that would wait longer (on a
// prompt to unlock or create a keyring that nobody answers, on a service that hangs) is
// given up, its prompt dismissed, and fails with SECRET_NO_ANSWER.
inline constexpr std::chrono::seconds SECRET_SERVICE_BOUND{4};
inline constexpr std::string_view SECRET_NO_ANSWER =
    "The secret service did not answer in time (a keyring prompt may be waiting).";

class SecretStore {
public:
  virtual ~SecretStore() = default;

  // Whether a secret service answers (false when it does not within the bound). Back-ends
  // may cache the answer.
  bool available() { return do_available(); }

  // The secret stored under `name`, or none. Errors never contain a secret; an entry in a
  // locked keyring fails with SECRET_LOCKED. Never asks the user to unlock: it may still
  // wait on the secret service, so callers keep it off the loop thread.
  std::expected<std::optional<std::string>, std::string> get(std::string_view name) {
    if (name.empty())
      return std::unexpected(std::string("Secret name is empty."));
    return do_get(name);
  }

  // Stores `secret` under `name`; an empty secret removes the entry.
  std::expected<void, std::string> set(std::string_view name, std::string_view secret) {
    if (name.empty())
      return std::unexpected(std::string("Secret name is empty."));
    if (secret.empty())
      return do_remove(name);
    return do_set(name, secret);
  }

protected:
  virtual bool do_available() = 0;
  virtual std::expected<std::optional<std::string>, std::string> do_get(std::string_view name) = 0;
  virtual std::expected<void, std::string> do_set(std::string_view name,
                                                  std::string_view secret) = 0;
  // Removing an absent entry is a success.
  virtual std::expected<void, std::string> do_remove(std::string_view name) = 0;
};

// The platform's secret store (libsecret on Linux), defined by the platform host;
// only the host's start-up calls it. Never fails: when no secret service answers,
// available() is false.
std::unique_ptr<SecretStore> make_platform_secret_store();

} // namespace tovk::host
