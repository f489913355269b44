// The writing features end to end on a real X server: text selected in a GTK entry is
// captured through XTest Control+C and the real clipboard, transformed by the fake AI
// service and pasted back over the selection; the user's clipboard survives the capture.
#include "gtk_test_loop.h"

#include "ai/contextual.h"
#include "ai/result_window.h"
#include "ai/selection.h"
#include "state/history.h"
#include "state/settings.h"
#include "fakes/fake_ai_service.h"
#include "fakes/temp_data_dir.h"
#include "host/platform.h"

namespace tovk::host {
namespace {

class WritingFlow : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = testing::use_temp_data_dir("tovk-writing-flow", clock_);
    reset_settings_for_tests();
    reset_history_for_tests();
    ai::reset_writing_shortcut_for_tests();
    auto settings = store::open_store(SETTINGS_STORE);
    ASSERT_TRUE(settings);
    (*settings)->set("groq_api_key", "gsk_flow_key");

    auto made_desktop = make_platform_desktop();
    ASSERT_TRUE(made_desktop) << made_desktop.error();
    desktop_ = std::move(*made_desktop);
    clipboard_ = make_platform_clipboard(gtk_loop(), 2s);
    services_.endpoint = ai::AiEndpoint{service_.base_url(), &client_};
    services_.clipboard = clipboard_.get();
    services_.keyboard = make_platform_keyboard_factory();
    services_.desktop = desktop_.get();
  }
  void TearDown() override {
    reset_settings_for_tests();
    reset_history_for_tests();
    ai::reset_writing_shortcut_for_tests();
    testing::drop_temp_data_dir(root_);
  }

  // A focused entry holding `text`, all of it selected.
  EntryWindow selected_entry(const std::string &text) {
    EntryWindow w = open_entry_window();
    gtk_loop().call([&] {
      gtk_entry_set_text(GTK_ENTRY(w.entry), text.c_str());
      gtk_editable_select_region(GTK_EDITABLE(w.entry), 0, -1);
      return 0;
    });
    EXPECT_TRUE(eventually([&] { return desktop_->window_exists(w.xid); }));
    EXPECT_TRUE(desktop_->focus_target(w.xid, 100ms).has_value());
    return w;
  }

  void close(const EntryWindow &w) {
    gtk_loop().call([&] {
      gtk_widget_destroy(w.window);
      return 0;
    });
  }

  rt::ManualClock clock_;
  std::filesystem::path root_;
  fakes::FakeAiService service_;
  ai::HttpClient client_{ai::HttpClientOptions{.timeout = 5s}};
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<Clipboard> clipboard_;
  ai::AiServices services_;
};

TEST_F(WritingFlow, SelectionIsCapturedTransformedAndPastedBack) {
  ASSERT_TRUE(clipboard_->write_text("kept by the user").has_value());
  EntryWindow w = selected_entry("teh draft sentense");

  auto captured = ai::capture_selected_text(services_, w.xid);
  ASSERT_TRUE(captured) << captured.error();
  EXPECT_EQ(*captured, "teh draft sentense");
  // The copy went through the clipboard, which holds the user's text again.
  EXPECT_EQ(clipboard_->read_text().value_or("?"), "kept by the user");

  service_.script(fakes::completion_answer("The draft sentence.", fakes::usage_value(20, 5)));
  ai::set_target_window(w.xid);
  auto applied = ai::execute_contextual_mode(services_, *captured, "polish");
  ASSERT_TRUE(applied) << applied.error();
  EXPECT_TRUE(eventually([&] { return entry_text(w) == "The draft sentence."; })) << entry_text(w);
  const auto request = service_.last_request().json();
  EXPECT_EQ(request["messages"].back()["content"], "teh draft sentense");
  EXPECT_NE(get_history().value_or("").find("The draft sentence."), std::string::npos);
  close(w);
}

TEST_F(WritingFlow, CaptureRefusesATargetThatIsGone) {
  EntryWindow w = selected_entry("some text");
  close(w);
  ASSERT_TRUE(eventually([&] { return !desktop_->window_exists(w.xid); }));
  auto captured = ai::capture_selected_text(services_, w.xid);
  ASSERT_FALSE(captured);
  EXPECT_EQ(captured.error(), kTargetGoneError);
}

} // namespace
} // namespace tovk::host
