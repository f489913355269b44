#pragma once
// A fresh data folder and fresh process-wide state for each test of this module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fakes/temp_data_dir.h"
#include "state/history.h"
#include "state/settings.h"
#include "support/runtime.h"
#include "support/store.h"

namespace tovk::testing {

class StoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = use_temp_data_dir("tovk-commands", clock_);
    reset_settings_for_tests();
    reset_history_for_tests();
  }
  void TearDown() override {
    reset_settings_for_tests();
    drop_temp_data_dir(root_);
  }

  std::filesystem::path settings_file() const { return root_ / "com.tovk.app" / "settings.json"; }
  // Writes settings.json before the store is first opened.
  void write_settings_file(const nlohmann::json &content) const {
    std::filesystem::create_directories(settings_file().parent_path());
    std::ofstream(settings_file()) << content.dump();
  }
  nlohmann::json read_settings_file() const {
    std::ifstream in(settings_file());
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
  }
  store::Store &settings_store() {
    auto s = store::open_store("settings.json");
    EXPECT_TRUE(s.has_value());
    return **s;
  }

  std::filesystem::path root_;
  rt::ManualClock clock_;
};

} // namespace tovk::testing
