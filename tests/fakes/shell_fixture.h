#pragma once
// The program's window set over fakes: the eight declared windows on a fake monitor, an
// event recorder, a manual clock and a fresh data folder, for tests of the shell and of
// voice sessions.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/event_recorder.h"
#include "fakes/window_host_fake.h"
#include "shell/windows.h"
#include "support/paths.h"
#include "support/runtime.h"
#include "support/store.h"
#include "voice/voice_session.h"

namespace tovk::testing {

class ShellFixture : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("tovk-shell-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    paths::set_base_dirs_for_tests(root_, root_ / "state");
    store::reset_stores_for_tests(&clock);
    ASSERT_TRUE(shell::declare_windows(windows));
    windows.clear_ops();
  }
  void TearDown() override {
    bar_snap.cancel();
    store::reset_stores_for_tests(nullptr);
    paths::set_base_dirs_for_tests(std::nullopt, std::nullopt);
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path store_file(std::string_view name) const {
    return root_ / "com.tovk.app" / name;
  }
  // Writes a store file before it is first opened.
  void write_store(std::string_view name, const std::string &text) const {
    std::filesystem::create_directories(store_file(name).parent_path());
    std::ofstream(store_file(name)) << text;
  }
  nlohmann::json read_store(std::string_view name) const {
    std::ifstream in(store_file(name));
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, false);
  }
  store::Store &open(std::string_view name) {
    auto s = store::open_store(name);
    EXPECT_TRUE(s.has_value());
    return **s;
  }

  std::filesystem::path root_;
  rt::ManualClock clock;
  fakes::InlineLoop loop;
  fakes::FakeMonitors monitors;
  fakes::FakeWindowHost windows{loop, monitors};
  fakes::EventRecorder events;
  voice::VoiceSessions sessions;
  shell::BarSnap bar_snap;
  shell::ShellServices app{windows, monitors, events, clock, sessions, bar_snap};
};

} // namespace tovk::testing
