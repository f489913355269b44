#pragma once
// The AI fixture with a desktop around it: other programs' windows, the program's own
// windows (result window and Quick Actions declared), monitors, screens, notifications.
// Background work runs in place, so a test sees its effects when the call returns.
#include "ai/result_window.h"
#include "fakes/desktop_fake.h"
#include "fakes/shell_services_fake.h"
#include "fakes/window_host_fake.h"
#include "services_fixture.h"

namespace tovk::testing {

inline constexpr host::NativeWindow kEditor = 0x4a00007;

class DesktopAiTest : public AiServicesTest {
public:
  // Tables of cases arrange the fakes from outside the fixture.
  using AiServicesTest::clipboard;
  using AiServicesTest::keys;
  using AiServicesTest::store_key;

protected:
  void SetUp() override {
    AiServicesTest::SetUp();
    declare(ai::RESULT_WINDOW);
    declare(ai::CONTEXTUAL_MENU);
    desktop.add_window(kEditor);
    desktop.set_foreground(kEditor);
    clipboard.set_text("earlier");
    windows.clear_ops();
  }
  void declare(std::string_view label) {
    host::WindowDef def;
    def.label = std::string(label);
    ASSERT_TRUE(windows.declare(def).has_value());
  }

  ai::AiServices desktop_services() {
    ai::AiServices s = services();
    s.windows = &windows;
    s.desktop = &desktop;
    s.monitors = &monitors;
    s.screens = &screens;
    s.notifier = &notifier;
    s.spawn = [](std::function<void()> task) { task(); };
    s.spawn_blocking = [](std::function<void()> task) { task(); };
    return s;
  }

  // The editor "copies" `text` when it sees the C of a copy shortcut, `delay` later.
  void copies_on_control_c(std::string text, std::chrono::milliseconds delay = {}) {
    keys->on_entry([this, text = std::move(text), delay](const std::string &entry) {
      if (entry != "click c")
        return;
      if (delay.count() == 0) {
        clipboard.set_text(text);
        return;
      }
      clock_.run_after(delay, [this, text] { clipboard.set_text(text); }).detach();
    });
  }

public:
  fakes::FakeDesktop desktop;
  fakes::FakeNotifier notifier;
  fakes::InlineLoop loop;
  fakes::FakeMonitors monitors;
  fakes::FakeWindowHost windows{loop, monitors};
  fakes::FakeScreenCapture screens;
};

} // namespace tovk::testing
