#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "fakes/event_recorder.h"
#include "state/events.h"
#include "state/writing_press.h"

namespace tovk {
namespace {

using Event = fakes::EventRecorder::Event;

class EventsTest : public ::testing::Test {
protected:
  fakes::EventRecorder recorder_;
  WritingPress press_;
};

HumanizeReport report() {
  HumanizeReport r;
  r.language = "en";
  r.before = {{"em_dash", "Em dash", "shared", 1, 5, "—", "Use a comma."}};
  r.input_issue_count = 1;
  r.applied_fix_count = 1;
  return r;
}

TEST_F(EventsTest, ResultOpenedCarriesNullAndComesBeforeResultReady) {
  ASSERT_TRUE(emit_result_opened(recorder_).has_value());
  ASSERT_TRUE(emit_result_ready(recorder_, {"in", "out", "explain", "", std::nullopt}));
  EXPECT_EQ(
      recorder_.events(),
      (std::vector<Event>{
          {"", "result-opened", "null"},
          {"", "result-ready",
           R"({"input":"in","text":"out","mode":"explain","engine":"","humanize_report":null})"}}));
}

TEST_F(EventsTest, SettingsChangedCarriesEachSavedRecord) {
  AppSettings s;
  ASSERT_TRUE(emit_settings_changed(recorder_, s).has_value());
  s.theme = "dark";
  ASSERT_TRUE(emit_settings_changed(recorder_, s).has_value());
  const auto payloads = recorder_.payloads("settings-changed");
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_EQ(payloads[0], write_settings_json(AppSettings{}));
  EXPECT_EQ(payloads[1], write_settings_json(s));
  EXPECT_NE(payloads[1].find(R"("theme":"dark")"), std::string::npos);
}

TEST_F(EventsTest, PhoneticUpdateCountsCodePointsAndWritesEveryMember) {
  EXPECT_EQ(bangla_len_of("কি"), 2u); // 6 bytes
  EXPECT_EQ(bangla_len_of(""), 0u);
  ASSERT_TRUE(emit_phonetic_global_update(recorder_, {}).has_value());
  ASSERT_TRUE(
      emit_phonetic_global_update(recorder_, {"ki", bangla_len_of("কি"), {"কি", "কী", "\"q\""}, 1})
          .has_value());
  EXPECT_EQ(
      recorder_.payloads("phonetic-global-update"),
      (std::vector<std::string>{
          R"({"word":"","bangla_len":0,"suggestions":[],"selected_index":0})",
          R"({"word":"ki","bangla_len":2,"suggestions":["কি","কী","\"q\""],"selected_index":1})"}));
}

TEST_F(EventsTest, EventNamesAreCheckedAndDeliveryErrorsReturned) {
  const struct {
    std::string_view name;
    bool valid;
  } names[] = {{"settings-changed", true}, {"a/b:c_D9", true}, {"", false},
               {"with space", false},      {"ünicode", false}, {"dot.ted", false}};
  for (const auto &n : names) {
    EXPECT_EQ(host::is_valid_event_name(n.name), n.valid) << n.name;
    EXPECT_EQ(recorder_.broadcast(n.name, "null").has_value(), n.valid) << n.name;
  }
  EXPECT_EQ(recorder_.events().size(), 2u);

  recorder_.fail_with("window gone");
  auto r = emit_result_opened(recorder_);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "window gone");
}

TEST_F(EventsTest, ReadersOfTheLastResult) {
  EXPECT_EQ(press_.result_json(),
            R"({"input":"","text":"","mode":"","engine":"","humanize_report":null})");
  EXPECT_EQ(press_.result_text(), "");
  EXPECT_EQ(press_.captured_text(), "");

  const ResultReadyPayload expected{"line\n\"quoted\"", "উত্তর", "humanize", "groq", report()};
  press_.set_result(expected);
  press_.keep_capture("picked\ttext", 7);
  EXPECT_EQ(press_.result_input(), "line\n\"quoted\"");
  EXPECT_EQ(press_.result_text(), "উত্তর");
  EXPECT_EQ(press_.captured_text(), "picked\ttext");
  EXPECT_EQ(press_.target(), host::NativeWindow{7});
  EXPECT_EQ(press_.result(), expected);
  EXPECT_EQ(press_.result_json(), write_result_payload_json(expected));
  EXPECT_EQ(press_.update_result([](ResultReadyPayload &r) { r.text += "!"; }).text, "উত্তর!");
}

// A writer sets input, text, mode and engine to the same generation, one at a time. A
// snapshot taken at one moment can only see generations that fall from input to engine by
// at most one step.
TEST_F(EventsTest, SnapshotIsConsistentWhileAWriterRuns) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int g = 1; !stop; ++g) {
      const auto s = std::to_string(g);
      press_.update_result([&](ResultReadyPayload &r) { r.input = s; });
      press_.update_result([&](ResultReadyPayload &r) { r.text = s; });
      press_.update_result([&](ResultReadyPayload &r) { r.mode = s; });
      press_.update_result([&](ResultReadyPayload &r) { r.engine = s; });
    }
  });
  const auto gen = [](const std::string &s) { return s.empty() ? 0 : std::stoi(s); };
  for (int i = 0; i < 20000; ++i) {
    const auto p = press_.result();
    const int in = gen(p.input), tx = gen(p.text), md = gen(p.mode), en = gen(p.engine);
    ASSERT_TRUE(in >= tx && tx >= md && md >= en && in - en <= 1)
        << in << " " << tx << " " << md << " " << en;
  }
  stop = true;
  writer.join();
}

} // namespace
} // namespace tovk
