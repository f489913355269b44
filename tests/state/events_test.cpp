#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "fakes/event_recorder.h"
#include "state/events.h"
#include "state/last_result.h"

namespace tovk {
namespace {

using Event = fakes::EventRecorder::Event;

class EventsTest : public ::testing::Test {
protected:
  void SetUp() override { reset_last_result_for_tests(); }
  void TearDown() override { reset_last_result_for_tests(); }
  fakes::EventRecorder recorder_;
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

TEST_F(EventsTest, ReaderCommandsAnswerJsonOfTheLastResult) {
  EXPECT_EQ(get_result_payload(),
            R"({"input":"","text":"","mode":"","engine":"","humanize_report":null})");
  EXPECT_EQ(get_result_text(), R"("")");
  EXPECT_EQ(get_captured_text(), R"("")");

  set_result_input("line\n\"quoted\"");
  set_result_text("উত্তর");
  set_result_mode("humanize");
  set_result_engine("groq");
  set_result_humanize_report(report());
  set_captured_text("picked\ttext");
  EXPECT_EQ(get_result_input(), R"("line\n\"quoted\"")");
  EXPECT_EQ(get_result_text(), R"("উত্তর")");
  EXPECT_EQ(get_captured_text(), R"("picked\ttext")");
  const ResultReadyPayload expected{"line\n\"quoted\"", "উত্তর", "humanize", "groq", report()};
  EXPECT_EQ(result_payload_snapshot(), expected);
  EXPECT_EQ(get_result_payload(), write_result_payload_json(expected));
  with_captured_text([](std::string &t) { t += "!"; });
  EXPECT_EQ(captured_text(), "picked\ttext!");
}

// A writer sets input, text, mode and engine to the same generation, one lock at a
// time. A snapshot that holds every lock from the first to the last can only see
// generations that fall from input to engine by at most one step.
TEST_F(EventsTest, SnapshotIsConsistentWhileAWriterRuns) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int g = 1; !stop; ++g) {
      const auto s = std::to_string(g);
      set_result_input(s);
      set_result_text(s);
      set_result_mode(s);
      set_result_engine(s);
    }
  });
  const auto gen = [](const std::string &s) { return s.empty() ? 0 : std::stoi(s); };
  for (int i = 0; i < 20000; ++i) {
    const auto p = result_payload_snapshot();
    const int in = gen(p.input), tx = gen(p.text), md = gen(p.mode), en = gen(p.engine);
    ASSERT_TRUE(in >= tx && tx >= md && md >= en && in - en <= 1)
        << in << " " << tx << " " << md << " " << en;
  }
  stop = true;
  writer.join();
}

} // namespace
} // namespace tovk
