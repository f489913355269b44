// Which input method framework system-wide typing goes through, at each switch-on: Fcitx5
// where it runs for this session and offers the program's engine addon (its IBus front end
// answers at IBus's address too, but hosts no engines), else what the IBus path chooses
// (IBus, or the key grab). Where neither framework can be used, the user is told once.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "host/linux/fcitx5_typing.h"
#include "host/linux/ibus_engine.h"
#include "host/platform.h"
#include "host/system_typing.h"
#include "support/log.h"

namespace tovk::host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host::typing";

std::atomic<bool> &through_fcitx5() {
  static std::atomic<bool> chosen{false};
  return chosen;
}

class DesktopCaret final : public CaretLocator {
public:
  explicit DesktopCaret(std::unique_ptr<CaretLocator> other) : other_(std::move(other)) {}
  std::optional<CaretRect> focused_caret() override {
    if (through_fcitx5().load())
      if (auto caret = linux_host::fcitx5_caret(linux_host::fcitx5_typing()))
        return caret;
    return other_ ? other_->focused_caret() : std::nullopt;
  }

private:
  std::unique_ptr<CaretLocator> other_;
};

struct NoticeSink {
  std::mutex mutex;
  std::function<void(std::string_view)> show;
  // Said before anyone listened: told when someone does.
  bool untold = false;
};

NoticeSink &notice_sink() {
  static NoticeSink sink;
  return sink;
}

void say_no_input_method_once() {
  static std::atomic<bool> said{false};
  if (said.exchange(true))
    return;
  TOVK_LOG_WARN(kTarget, "no input method framework takes the typing engine");
  std::lock_guard lock(notice_sink().mutex);
  if (notice_sink().show)
    notice_sink().show(NO_INPUT_METHOD_NOTICE);
  else
    notice_sink().untold = true;
}

} // namespace

SystemTypingFactories make_desktop_system_typing(EventLoop *loop) {
  SystemTypingFactories other = make_platform_system_typing(loop);
  SystemTypingFactories out;
  out.injector = [other = std::move(other.injector)]()
      -> std::expected<std::unique_ptr<KeystrokeInjector>, std::string> {
    auto &fcitx = linux_host::fcitx5_typing();
    if (linux_host::fcitx5_available(fcitx)) {
      through_fcitx5() = true;
      TOVK_LOG_INFO(kTarget, "typing goes through the desktop's Fcitx5");
      return linux_host::fcitx5_injector_factory(fcitx)();
    }
    through_fcitx5() = false;
    auto made = other();
    if (!linux_host::ibus_available(linux_host::ibus_typing()))
      say_no_input_method_once();
    return made;
  };
  out.hook =
      [other = std::move(other.hook)](
          TypingHookHandlers handlers) -> std::expected<std::unique_ptr<TypingHook>, std::string> {
    if (through_fcitx5().load())
      return linux_host::fcitx5_typing_hook_factory(linux_host::fcitx5_typing())(
          std::move(handlers));
    return other(std::move(handlers));
  };
  out.notice = [](std::function<void(std::string_view)> show) {
    std::lock_guard lock(notice_sink().mutex);
    notice_sink().show = std::move(show);
    if (notice_sink().show && std::exchange(notice_sink().untold, false))
      notice_sink().show(NO_INPUT_METHOD_NOTICE);
  };
  return out;
}

std::unique_ptr<CaretLocator> make_desktop_typing_caret_locator() {
  return std::make_unique<DesktopCaret>(make_platform_typing_caret_locator());
}

} // namespace tovk::host
