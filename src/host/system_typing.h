#pragma once
// System-wide typing's reach into the desktop: a keyboard hook that sees the user's key
// presses before the application in front and may swallow them, a keystroke injector that
// types into that application without the hook seeing its keys, and the text caret of the
// focused application. Typed keys and text are never logged.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/single_key_hook.h"

namespace tovk::host {

// The keys the hook decides on; every other key is `other`.
enum class HookKey : std::uint8_t {
  backspace,
  enter,
  space,
  escape,
  up,
  down,
  backtick, // the key left of 1 on a US keyboard
  digit,    // the main row's digit keys, not the number pad
  letter,
  other,
};

struct HookKeyPress {
  HookKey key = HookKey::other;
  char character = 0; // digit: '0'-'9'; letter: 'a'-'z' (whatever Shift and Caps Lock say)
  bool shift = false;
  bool control_or_alt = false;
  std::uint32_t native = 0; // the platform's symbol of the key (X11: its keysym), 0 if none
};

struct TypingHookHandlers {
  // Each key-down of the keys above; answers at once (the keyboard waits). Hook thread.
  std::function<HookVerdict(const HookKeyPress &)> on_key;
  // The word being typed has ended outside the keys above: another key, a mouse click
  // outside the program's own windows, or the keyboard focus moving elsewhere. Hook thread.
  std::function<void()> on_word_break;
  // The desktop gave the keys to another input method (the user switched input source),
  // or its input method went away for good: typing is off from now on. Never called from
  // inside on_key. Hook thread.
  std::function<void()> on_closed;
  // Whether keys already handed over are still being worked on (the relay owes text).
  // Any thread.
  std::function<bool()> owed;
  // A way into the applications that is better than this hook's has come up (the desktop's
  // input method came back while typing went without it): typing should start again, on,
  // through it. Never called from inside on_key. Any thread but the hook's callers'.
  std::function<void()> on_better_path;
};

// A running hook; dropping it removes the hook and ends its thread ("phonetic-hook").
class TypingHook {
public:
  virtual ~TypingHook() = default;
  // Whether a key passed at once reaches the application after every batch the injector
  // has finished: then a key passes untouched while nothing is owed, and only keys pressed
  // while text is still owed go behind it through the injector.
  virtual bool passes_in_order() const { return false; }
};

// Installs the hook and waits until it is in place. Error: why it could not be installed
// (nothing is left behind then). Any thread.
using TypingHookFactory =
    std::function<std::expected<std::unique_ptr<TypingHook>, std::string>(TypingHookHandlers)>;

// Types into the focused application in one batch: `backspaces` Backspace presses, then
// `text` (UTF-32), then Enter when asked. The hook never sees these keys. One thread at a
// time; failures are ignored, like any synthetic input that the desktop drops.
class KeystrokeInjector {
public:
  virtual ~KeystrokeInjector() = default;
  virtual void inject(std::size_t backspaces, std::u32string_view text, bool enter) = 0;
  // Types a key the user pressed (HookKeyPress::native) that the hook kept back so that it
  // lands after the text typed before it.
  virtual void pass_key(std::uint32_t native) = 0;
  // Changes the word in progress (the relay's preedit), as `inject` without Enter. An
  // injector that cannot change text in place exactly may hold the word back until it ends.
  virtual void edit_word(std::size_t backspaces, std::u32string_view text) {
    inject(backspaces, text, false);
  }
  // The word in progress has ended: what is still owed of it goes out now. Where text is
  // composed apart from the application (an input method's preedit) it is handed over now.
  virtual void end_word() {}
};

using KeystrokeInjectorFactory =
    std::function<std::expected<std::unique_ptr<KeystrokeInjector>, std::string>()>;

// The caret of the focused text field, in physical screen pixels.
struct CaretRect {
  double x = 0;
  double y = 0; // top
  double width = 0;
  double height = 0;
  bool operator==(const CaretRect &) const = default;
};

// Asks the accessibility layer for the focused text's caret; none when there is no
// focused text or it cannot tell. Bounded in time. The thread it was made on (the
// toolkit's loop thread on Linux, where its listener runs).
class CaretLocator {
public:
  virtual ~CaretLocator() = default;
  virtual std::optional<CaretRect> focused_caret() = 0;
};

class EventLoop;

// The platform's implementations (src/host/linux/ on Linux). With `loop`, the injector
// replaces text in place through the accessibility bus where the focused application
// allows it (its calls run on the loop thread); without, it only types keys.
// Keys typed in the program's own windows pass the hook untouched (they compose Bangla
// themselves), unless `own_windows_pass` is false (a test that plays the other application
// in its own process).
std::expected<std::unique_ptr<TypingHook>, std::string>
make_platform_typing_hook(TypingHookHandlers handlers, bool own_windows_pass = true);
KeystrokeInjectorFactory make_platform_injector_factory(EventLoop *loop = nullptr);
std::unique_ptr<CaretLocator> make_platform_caret_locator();

// Neither IBus nor Fcitx5 can be used: typing goes through the key grab, which some
// applications do not take exactly.
inline constexpr std::string_view NO_INPUT_METHOD_NOTICE = "no-input-method";

// System-wide typing as the program runs it: at each start, the desktop's input method
// framework where one runs, else the hook and injector above. The injector is made first
// (the start makes it before the hook) and chooses for both.
struct SystemTypingFactories {
  TypingHookFactory hook;
  KeystrokeInjectorFactory injector;
  // Who tells the user why typing cannot go through an input method framework: called with
  // the reason's name (`NO_INPUT_METHOD_NOTICE`), at most once, also when the reason came
  // before the listener. Set once at setup. Any thread.
  std::function<void(std::function<void(std::string_view)>)> notice;
};
SystemTypingFactories make_platform_system_typing(EventLoop *loop);
// The caret for the popup: the one the application reported to the input method while
// typing goes through it, else the accessibility layer's. Loop thread.
std::unique_ptr<CaretLocator> make_platform_typing_caret_locator();
// The same over every input method framework the desktop may run: Fcitx5's engine addon
// where Fcitx5 runs, else the above; where no framework can be used `notice` hears it once. What
// the program starts with.
SystemTypingFactories make_desktop_system_typing(EventLoop *loop);
std::unique_ptr<CaretLocator> make_desktop_typing_caret_locator();

} // namespace tovk::host
