// The one place where system-wide typing's way into other applications is chosen, at each
// switch-on: the desktop's IBus where an ibus-daemon runs for this session and takes the
// program's engine (every toolkit speaks it, text arrives in order on one stream and the
// application reports its caret); the X11 key grab with accessibility edits and XTest
// elsewhere.
#include <atomic>

#include "host/linux/ibus_engine.h"
#include "host/system_typing.h"

namespace tovk::host {

namespace {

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

} // namespace

SystemTypingFactories make_platform_system_typing(EventLoop *loop) {
  SystemTypingFactories out;
  out.injector = [x11 = make_platform_injector_factory(
                      loop)]() -> std::expected<std::unique_ptr<KeystrokeInjector>, std::string> {
    auto &ibus = linux_host::ibus_typing();
    if (linux_host::ibus_available(ibus)) {
      chosen_path() = Path::ibus;
      return linux_host::ibus_injector_factory(ibus)();
    }
    chosen_path() = Path::x11;
    return x11();
  };
  out.hook =
      [](TypingHookHandlers handlers) -> std::expected<std::unique_ptr<TypingHook>, std::string> {
    if (chosen_path().load() == Path::ibus)
      return linux_host::ibus_typing_hook_factory(linux_host::ibus_typing())(std::move(handlers));
    return make_platform_typing_hook(std::move(handlers));
  };
  return out;
}

std::unique_ptr<CaretLocator> make_platform_typing_caret_locator() {
  return std::make_unique<TypingCaret>(make_platform_caret_locator());
}

} // namespace tovk::host
