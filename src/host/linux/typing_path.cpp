// The one place where system-wide typing's way into other applications is chosen, at each
// switch-on: the desktop's IBus where an ibus-daemon runs for this session and takes the
// program's engine (every toolkit speaks it, text arrives in order on one stream and the
// application reports its caret); the X11 key grab with accessibility edits and XTest
// elsewhere.
#include <atomic>
#include <functional>
#include <memory>

#include "host/linux/ibus_engine.h"
#include "host/system_typing.h"
#include "support/log.h"

namespace tovk::host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host::typing";

enum class Path { ibus, x11 };

// The path the injector was made for; the hook, made next by the same start, follows it.
std::atomic<Path> &chosen_path() {
  static std::atomic<Path> path{Path::x11};
  return path;
}

class TypingCaret final : public CaretLocator {
public:
  explicit TypingCaret(std::unique_ptr<CaretLocator> fallback) : fallback_(std::move(fallback)) {}
  std::optional<CaretRect> focused_caret() override {
    if (chosen_path().load() == Path::ibus)
      if (auto caret = linux_host::ibus_caret(linux_host::ibus_typing())) {
        // Some toolkits (GTK 4) report a fixed size: a line's height where it looks like one.
        if (caret->height <= 0 || caret->height > 128)
          caret->height = 20;
        return caret;
      }
    return fallback_ ? fallback_->focused_caret() : std::nullopt;
  }

private:
  std::unique_ptr<CaretLocator> fallback_;
};

// The key grab, while it serves: a daemon that comes (back) and takes the engine is the
// better way in, and typing moves to it at once, staying on.
class GrabWatchingIbus final : public TypingHook {
public:
  GrabWatchingIbus(std::unique_ptr<TypingHook> grab, std::function<void()> better)
      : grab_(std::move(grab)) {
    auto &ibus = linux_host::ibus_typing();
    linux_host::ibus_on_registered(ibus, better);
    // Registered since the path was chosen.
    if (linux_host::ibus_available(ibus))
      better();
  }
  ~GrabWatchingIbus() override { linux_host::ibus_on_registered(linux_host::ibus_typing(), {}); }
  bool passes_in_order() const override { return grab_->passes_in_order(); }

private:
  std::unique_ptr<TypingHook> grab_;
};

} // namespace

SystemTypingFactories make_platform_system_typing(EventLoop *loop) {
  SystemTypingFactories out;
  out.injector = [x11 = make_platform_injector_factory(
                      loop)]() -> std::expected<std::unique_ptr<KeystrokeInjector>, std::string> {
    auto &ibus = linux_host::ibus_typing();
    if (linux_host::ibus_available(ibus)) {
      chosen_path() = Path::ibus;
      TOVK_LOG_INFO(kTarget, "typing goes through the desktop's IBus");
      return linux_host::ibus_injector_factory(ibus)();
    }
    chosen_path() = Path::x11;
    TOVK_LOG_INFO(kTarget, "typing goes through the key grab: no input method takes it");
    return x11();
  };
  out.hook =
      [](TypingHookHandlers handlers) -> std::expected<std::unique_ptr<TypingHook>, std::string> {
    if (chosen_path().load() == Path::ibus)
      return linux_host::ibus_typing_hook_factory(linux_host::ibus_typing())(std::move(handlers));
    std::function<void()> better = handlers.on_better_path;
    auto grab = make_platform_typing_hook(std::move(handlers));
    if (!grab || !better)
      return grab;
    return std::make_unique<GrabWatchingIbus>(std::move(*grab), std::move(better));
  };
  return out;
}

std::unique_ptr<CaretLocator> make_platform_typing_caret_locator() {
  return std::make_unique<TypingCaret>(make_platform_caret_locator());
}

} // namespace tovk::host
