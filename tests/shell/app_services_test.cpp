// The program's wiring over fakes: what its end stops, and in which order. The end stops the
// process-wide async runtime for good, so each case runs in a process of its own.
#include "shell/services.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "fakes/event_recorder.h"
#include "fakes/temp_data_dir.h"
#include "fakes/window_host_fake.h"
#include "state/settings.h"
#include "support/runtime.h"

namespace tovk::shell {
namespace {

using namespace std::chrono_literals;

class FakeHost final : public host::Host {
public:
  host::EventLoop &loop() override { return loop_; }
  host::WindowHost &windows() override { return windows_; }
  host::EventEmitter &events() override { return events_; }
  host::Monitors &monitors() override { return monitors_; }

private:
  fakes::InlineLoop loop_;
  fakes::FakeMonitors monitors_;
  fakes::FakeWindowHost windows_{loop_, monitors_};
  fakes::EventRecorder events_;
};

// Global shortcuts whose grabs can be held up, as a desktop slow to answer holds them, and
// which tell when a grab is given back.
class HeldShortcuts final : public host::GlobalShortcuts {
public:
  // The grab after the next `pass` waits until release().
  void hold_after(int pass) {
    std::lock_guard lock(state_->mutex);
    state_->passing = pass;
    state_->holding = true;
  }
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->holding = false;
    state_->changed.notify_all();
  }
  // Waits until a grab is held up; false after `limit`.
  bool wait_held(std::chrono::milliseconds limit) {
    return wait(limit, [&] { return state_->held; });
  }
  // Waits until a grab made before the held one is given back; false after `limit`.
  bool wait_given_back(std::chrono::milliseconds limit) {
    return wait(limit, [&] { return state_->given_back > state_->given_back_when_held; });
  }

protected:
  std::expected<std::unique_ptr<host::ShortcutGrab>, std::string>
  do_grab(const host::Accelerator &, host::ShortcutHandler) override {
    std::unique_lock lock(state_->mutex);
    if (state_->holding && state_->passing-- == 0) {
      state_->held = true;
      state_->given_back_when_held = state_->given_back;
      state_->changed.notify_all();
      state_->changed.wait(lock, [&] { return !state_->holding; });
    }
    return std::make_unique<Grab>(state_);
  }

private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    int passing = 0;
    bool held = false;
    int given_back = 0;
    int given_back_when_held = 0;
  };
  struct Grab final : host::ShortcutGrab {
    explicit Grab(std::shared_ptr<State> s) : state(std::move(s)) {}
    ~Grab() override {
      std::lock_guard lock(state->mutex);
      ++state->given_back;
      state->changed.notify_all();
    }
    std::shared_ptr<State> state;
  };
  template <class Pred> bool wait(std::chrono::milliseconds limit, Pred done) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, done);
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A settings save that moves the shortcuts is still registering them when the program ends:
// the end waits for it before the shortcuts go, so the save ends against live ones.
void save_in_flight_at_the_end() {
  testing::use_temp_data_dir("tovk-app-services", rt::real_clock());
  FakeHost host;
  auto *shortcuts = new HeldShortcuts;
  {
    AppServices services(host);
    ServiceFactories make;
    make.shortcuts = [shortcuts] { return std::unique_ptr<host::GlobalShortcuts>(shortcuts); };
    services.start(std::move(make));

    // The save gives the shortcuts of the start back, grabs the new writing shortcut and
    // is held up at the next.
    shortcuts->hold_after(1);
    auto settings = store::open_store(std::string(SETTINGS_STORE));
    AppSettings moved = load_settings_from(**settings);
    moved.hotkey = "Alt+T";
    std::mutex mutex;
    std::condition_variable done_cv;
    std::optional<std::expected<void, std::string>> saved;
    rt::spawn([&] {
      auto result = save_settings(services.shell(), moved);
      std::lock_guard lock(mutex);
      saved = std::move(result);
      done_cv.notify_all();
    });
    if (!shortcuts->wait_held(10s)) {
      std::fprintf(stderr, "the save never reached the shortcuts\n");
      std::exit(2);
    }
    std::thread ending([&] { services.stop(); });
    // The end gives the writing shortcut back to the desktop at once; the save, held up,
    // goes on afterwards.
    if (!shortcuts->wait_given_back(10s)) {
      std::fprintf(stderr, "the end did not give the shortcuts back\n");
      std::exit(4);
    }
    std::this_thread::sleep_for(100ms); // the end goes on as far as it does without the save
    shortcuts->release();
    ending.join();
    std::lock_guard lock(mutex);
    if (!saved || !*saved) {
      std::fprintf(stderr, "the save did not end well: %s\n",
                   saved ? saved->error().c_str() : "it never ended");
      std::exit(3);
    }
  }
  std::fprintf(stderr, "saved during the end\n");
  std::exit(0);
}

TEST(AppServicesEnd, WaitsForASettingsSaveBeforeTheShortcutsGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(save_in_flight_at_the_end(), ::testing::ExitedWithCode(0), "saved during the end");
}

} // namespace
} // namespace tovk::shell
