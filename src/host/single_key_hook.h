#pragma once
// A low-level hook on one key for the whole desktop, run on a thread of the caller's own:
// run() blocks that thread and reports every press and release of the key, whatever
// modifiers are held; stop() makes it return. The hook object exists before its thread
// starts, so a stop that comes first is never lost.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace tovk::host {

struct HookedKeyEvent {
  bool down = false;          // a press (also an auto-repeat), else a release
  bool injected = false;      // sent as synthetic input, where the platform can tell
  std::uint8_t modifiers = 0; // Modifier bits held
};

// What the hook does with the event: hand it on to the application in front, or keep it.
// Platforms that can only take the key whole (X11 grabs) keep every event.
enum class HookVerdict { pass, swallow };
using HookedKeyHandler = std::function<HookVerdict(const HookedKeyEvent &)>;

class SingleKeyHook {
public:
  virtual ~SingleKeyHook() = default;
  // Installs the hook and serves it on the calling thread until stop(); returns at once
  // when stop() came first. Error: the hook cannot be installed (the key is taken, no
  // display), as the platform's text.
  virtual std::expected<void, std::string> run(const HookedKeyHandler &on_key) = 0;
  // Any thread, any time, more than once.
  virtual void stop() = 0;
};

// Makes a hook for `key` (a W3C code such as "F1"); error when the platform has none.
using SingleKeyHookFactory =
    std::function<std::expected<std::unique_ptr<SingleKeyHook>, std::string>(
        const std::string &key)>;

} // namespace tovk::host
