#include "shell/permissions.h"

#include <gtest/gtest.h>

#include "fakes/shell_fixture.h"

namespace tovk::shell {
namespace {

using host::WebPermission;

TEST(WebviewPermission, GrantsMicrophoneNotificationsAndClipboardToOwnPagesOnly) {
  const struct {
    WebPermission kind;
    bool from_app_page;
    bool granted;
  } cases[] = {
      {WebPermission::microphone, true, true},       {WebPermission::notifications, true, true},
      {WebPermission::clipboard_read, true, true},   {WebPermission::camera, true, false},
      {WebPermission::geolocation, true, false},     {WebPermission::other, true, false},
      {WebPermission::microphone, false, false},     {WebPermission::notifications, false, false},
      {WebPermission::clipboard_read, false, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(allow_webview_permission({"voice-input", c.kind, c.from_app_page}), c.granted)
        << static_cast<int>(c.kind) << " " << c.from_app_page;
}

class PermissionsTest : public testing::ShellFixture {};

TEST_F(PermissionsTest, InstalledOnAWindowTheHandlerAnswersItsRequests) {
  EXPECT_FALSE(windows.ask_permission({"voice-input", WebPermission::microphone, true}));
  ASSERT_TRUE(configure_window_permissions(windows, "voice-input"));
  EXPECT_EQ(windows.ask_permission({"voice-input", WebPermission::microphone, true}), true);
  EXPECT_EQ(windows.ask_permission({"voice-input", WebPermission::camera, true}), false);
  EXPECT_EQ(configure_window_permissions(windows, "selection-overlay").error(),
            "Window selection-overlay not found");
}

TEST(FrameworkCommands, TheSetCoversTheDeclaredWindowsOnly) {
  const struct {
    const char *label, *group, *command;
    bool allowed;
  } cases[] = {
      {"main", "window", "show", true},
      {"tovk-bar", "window", "start_dragging", true},
      {"phonetic-popup", "window", "outer_position", true},
      {"main", "window", "set_size", false},
      {"main", "window", "set_position", false},
      {"quick-ask", "clipboard", "read_text", true},
      {"main", "autostart", "enable", true},
      {"main", "store", "delete", false},
      {"main", "opener", "open_url", true},
      {"main", "shell", "execute", false},
      {"selection-overlay", "window", "show", false},
      {"elsewhere", "event", "listen", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(framework_command_allowed(c.label, c.group, c.command), c.allowed)
        << c.label << " " << c.group << "|" << c.command;
}

} // namespace
} // namespace tovk::shell
