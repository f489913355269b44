// The secret store on Linux: the desktop's secret service through libsecret.
#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "host/secret_store.h"

namespace tovk::host {
namespace {

// One schema for all of the program's secrets, told apart by the attribute "name".
const SecretSchema *tovk_schema() {
  static const SecretSchema schema = {
      "com.tovk.app.Secret",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// Cancels the calls given its cancellable once the bound has passed. The sync calls spin a
// context of their own on the calling thread, so a watchdog thread does the cancelling;
// libsecret dismisses a prompt whose call is cancelled.
class Deadline {
public:
  Deadline() : cancellable_(g_cancellable_new()), watchdog_([this] { watch(); }) {}
  ~Deadline() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    watchdog_.join();
    g_object_unref(cancellable_);
  }
  Deadline(const Deadline &) = delete;
  Deadline &operator=(const Deadline &) = delete;

  GCancellable *cancellable() const { return cancellable_; }
  bool passed() const { return g_cancellable_is_cancelled(cancellable_); }

private:
  void watch() {
    std::unique_lock lock(mutex_);
    if (!ended_.wait_for(lock, SECRET_SERVICE_BOUND, [this] { return done_; }))
      g_cancellable_cancel(cancellable_);
  }

  GCancellable *cancellable_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watchdog_; // last: starts once the rest is set
};

// Takes over a GError and gives its message (never holds a secret); a call given up at the
// deadline gives SECRET_NO_ANSWER.
std::string take_error(GError *error, const char *what, const Deadline &deadline) {
  if (deadline.passed()) {
    if (error)
      g_error_free(error);
    return std::string(SECRET_NO_ANSWER);
  }
  std::string text = what;
  if (error) {
    text += ": ";
    text += error->message;
    g_error_free(error);
  }
  return text;
}

class LibsecretStore final : public SecretStore {
protected:
  bool do_available() override {
    std::lock_guard lock(mutex_);
    if (!available_) {
      // Opening a session really talks to the service; merely getting a proxy would
      // succeed on a bus where nothing answers.
      const Deadline deadline;
      GError *error = nullptr;
      SecretService *service =
          secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &error);
      available_ = service != nullptr;
      if (service)
        g_object_unref(service);
      if (error)
        g_error_free(error);
    }
    return *available_;
  }

  // Searches without unlocking: libsecret's plain lookup answers "no secret" for an entry
  // in a locked keyring (once its unlock prompt is dismissed or cannot be shown), and a
  // save would then remove the key the user never cleared.
  std::expected<std::optional<std::string>, std::string> do_get(std::string_view name) override {
    const std::string key(name);
    const Deadline deadline;
    GError *error = nullptr;
    SecretService *service =
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &error);
    if (!service)
      return std::unexpected(
          take_error(error, "The secret service could not look up a secret", deadline));
    GHashTable *attributes = secret_attributes_build(tovk_schema(), "name", key.c_str(), nullptr);
    GList *items = secret_service_search_sync(
        service, tovk_schema(), attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
        deadline.cancellable(), &error);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (error) {
      g_list_free_full(items, g_object_unref);
      return std::unexpected(
          take_error(error, "The secret service could not look up a secret", deadline));
    }
    std::optional<std::string> found;
    bool locked = false;
    for (GList *at = items; at && !found; at = at->next) {
      auto *item = static_cast<SecretItem *>(at->data);
      if (secret_item_get_locked(item)) {
        locked = true;
        continue;
      }
      if (SecretValue *value = secret_item_get_secret(item)) {
        if (const gchar *text = secret_value_get_text(value))
          found = std::string(text);
        secret_value_unref(value);
      }
    }
    g_list_free_full(items, g_object_unref);
    if (found)
      return found;
    if (locked)
      return std::unexpected(std::string(SECRET_LOCKED));
    return std::optional<std::string>{};
  }

  std::expected<void, std::string> do_set(std::string_view name, std::string_view secret) override {
    const std::string key(name);
    const std::string value(secret);
    const std::string label = "Tovra " + key;
    const Deadline deadline;
    GError *error = nullptr;
    const gboolean ok = secret_password_store_sync(
        tovk_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
        deadline.cancellable(), &error, "name", key.c_str(), nullptr);
    if (!ok || error)
      return std::unexpected(
          take_error(error, "The secret service could not store a secret", deadline));
    return {};
  }

  std::expected<void, std::string> do_remove(std::string_view name) override {
    const std::string key(name);
    const Deadline deadline;
    GError *error = nullptr;
    secret_password_clear_sync(tovk_schema(), deadline.cancellable(), &error, "name", key.c_str(),
                               nullptr);
    if (error)
      return std::unexpected(
          take_error(error, "The secret service could not remove a secret", deadline));
    return {};
  }

private:
  std::mutex mutex_;
  std::optional<bool> available_;
};

} // namespace

std::unique_ptr<SecretStore> make_platform_secret_store() {
  return std::make_unique<LibsecretStore>();
}

} // namespace tovk::host
