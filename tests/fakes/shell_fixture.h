#pragma once
// The program's window set over fakes: the eight declared windows on a fake monitor, an
// event recorder, a manual clock and a fresh data folder, for tests of the shell and of
// voice sessions.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fakes/event_recorder.h"
#include "fakes/temp_data_dir.h"
#include "fakes/window_host_fake.h"
#include "shell/windows.h"
#include "support/runtime.h"
#include "support/store.h"
#include "voice/voice_session.h"

namespace tovk::testing {

class ShellFixture : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = use_temp_data_dir("tovk-shell", clock);
    ASSERT_TRUE(shell::declare_windows(windows));
    windows.clear_ops();
  }
  void TearDown() override {
    bar_snap.cancel();
    drop_temp_data_dir(root_);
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
