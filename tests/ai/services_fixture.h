#pragma once
// Fresh process-wide state, a temporary data folder and every fake an AI command needs:
// the fake AI service with its own short-limit client, an event recorder, a clipboard,
// synthetic keyboards, a manual clock and the writing shortcut's press.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/transform.h"
#include "state/history.h"
#include "state/settings.h"
#include "fakes/clipboard_fake.h"
#include "fakes/event_recorder.h"
#include "fakes/fake_ai_service.h"
#include "fakes/keyboard_fake.h"
#include "fakes/temp_data_dir.h"
#include "support/runtime.h"
#include "support/store.h"

namespace tovk::testing {

inline constexpr std::string_view kKey = "gsk_test_key_9f";

class AiServicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = use_temp_data_dir("tovk-ai", clock_);
    reset_settings_for_tests();
    reset_history_for_tests();
  }
  void TearDown() override {
    reset_settings_for_tests();
    reset_history_for_tests();
    drop_temp_data_dir(root_);
  }

  store::Store &settings_store() {
    auto s = store::open_store(SETTINGS_STORE);
    EXPECT_TRUE(s.has_value());
    return **s;
  }
  void store_key(std::string_view key = kKey) {
    settings_store().set("groq_api_key", std::string(key));
  }

  ai::AiServices services() {
    ai::AiServices s;
    s.endpoint = ai::AiEndpoint{service.base_url(), &client};
    s.press = &press;
    s.events = &events;
    s.clipboard = &clipboard;
    s.keyboard = fakes::keyboard_factory(keys);
    s.clock = &clock_;
    return s;
  }

  std::filesystem::path root_;
  rt::ManualClock clock_;
  WritingPress press;
  // The service outlives the client, so pooled connections close before it stops.
  fakes::FakeAiService service;
  ai::HttpClient client{ai::HttpClientOptions{.timeout = std::chrono::seconds(3)}};
  fakes::EventRecorder events;
  fakes::FakeClipboard clipboard;
  std::shared_ptr<fakes::KeyEventLog> keys = std::make_shared<fakes::KeyEventLog>();
};

} // namespace tovk::testing
