#pragma once
// In-memory tray, notifier, launch-at-login entry, single instance, URL opener and child
// processes. Each records what it was asked and can be told to fail. Thread-safe.
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/autostart.h"
#include "host/notifier.h"
#include "host/processes.h"
#include "host/single_instance.h"
#include "host/tray.h"
#include "host/url_opener.h"

namespace tovk::fakes {

class FakeTray final : public host::Tray {
public:
  explicit FakeTray(host::TrayHandlers handlers = {}) : handlers_(std::move(handlers)) {}
  std::vector<host::TrayMenuItem> menu() const;
  std::size_t menus_set() const;
  void fail_set_menu(std::optional<std::string> error);
  void set_has_host(bool has_host) { has_host_ = has_host; }
  // Plays the user choosing an item / activating the icon.
  void choose(const std::string &item_id);
  void activate();

protected:
  std::expected<void, std::string>
  do_set_menu(const std::vector<host::TrayMenuItem> &items) override;
  bool do_has_host() const override { return has_host_; }

private:
  mutable std::mutex mutex_;
  std::atomic<bool> has_host_{true};
  host::TrayHandlers handlers_;
  std::vector<host::TrayMenuItem> menu_;
  std::size_t menus_set_ = 0;
  std::optional<std::string> error_;
};

class FakeNotifier final : public host::Notifier {
public:
  // Every (title, body) asked for, also while failing.
  std::vector<std::pair<std::string, std::string>> shown() const;

protected:
  void do_notify(std::string_view title, std::string_view body) override;

private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> shown_;
};

class FakeLaunchAtLogin final : public host::LaunchAtLogin {
public:
  void set_enabled(bool enabled);
  bool enabled() const;
  // "is_enabled", "enable", "disable" in call order.
  std::vector<std::string> calls() const;
  // The next call named `call` fails with `error`.
  void fail(std::string call, std::string error);

protected:
  std::expected<bool, std::string> do_is_enabled() override;
  std::expected<void, std::string> do_enable() override;
  std::expected<void, std::string> do_disable() override;

private:
  std::optional<std::string> take_failure(const std::string &call);
  mutable std::mutex mutex_;
  bool enabled_ = false;
  std::vector<std::string> calls_;
  std::map<std::string, std::string> failures_;
};

class FakeSingleInstance final : public host::SingleInstance {
public:
  // Claims answer: a guard (first, the default), none (another instance took the
  // message), or an error.
  enum class Outcome { first, second, fail };
  void set_outcome(Outcome outcome, std::string error = {});
  std::vector<host::LaunchRequest> claims() const;
  bool held() const;
  // Plays a second launch: calls the handler of the live claim; false without one.
  bool second_launch(host::LaunchRequest request);

protected:
  std::expected<std::unique_ptr<host::InstanceGuard>, std::string>
  do_claim(const host::LaunchRequest &self, host::SecondLaunchHandler on_second_launch) override;

private:
  struct State {
    std::mutex mutex;
    Outcome outcome = Outcome::first;
    std::string error;
    std::vector<host::LaunchRequest> claims;
    std::shared_ptr<host::SecondLaunchHandler> handler;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class FakeUrlOpener final : public host::UrlOpener {
public:
  std::vector<std::string> opened() const;
  void fail(std::optional<std::string> error);

protected:
  std::expected<void, std::string> do_open_url(std::string_view url) override;

private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::optional<std::string> error_;
};

// Processes that never run: each spawn is recorded; a process ends when the test says so
// or when it is killed (unless told to ignore SIGTERM). wait_for does not sleep.
class FakeProcessLauncher final : public host::ProcessLauncher {
public:
  struct Record {
    host::SpawnRequest request;
    long pid;
  };
  std::vector<Record> spawned() const;
  void fail_spawn(std::optional<std::string> error);
  // Processes started later ignore a polite kill.
  void ignore_terminate(bool ignore);
  // Ends process `pid` with `code`.
  void exit(long pid, int code);
  // "term 1", "kill 1", "wait 1" in call order.
  std::vector<std::string> log() const;

protected:
  std::expected<std::unique_ptr<host::ChildProcess>, std::string>
  do_spawn(const host::SpawnRequest &request) override;

public:
  struct State;

private:
  std::shared_ptr<State> state_;
  std::shared_ptr<State> state();
};

} // namespace tovk::fakes
