#pragma once
// System-wide shortcuts. A grab is an owning handle: dropping it gives the key back.
// Keys are named by their W3C KeyboardEvent codes ("KeyR", "Digit0", "F1", "Space", ...).
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tovk::host {

enum Modifier : std::uint8_t { alt = 1, control = 2, shift = 4, super = 8 };

struct Accelerator {
  std::uint8_t modifiers = 0; // Modifier bits
  std::string key;            // W3C code
  bool operator==(const Accelerator &) const = default;
};

// "Control+Alt+KeyR": modifiers in a fixed order, then the key. For logs and errors.
std::string describe_accelerator(const Accelerator &accelerator);

// Whether the platforms can grab this key code: the letters, digits, F1-F24, the editing
// and navigation keys, the arrows and the punctuation keys of a US layout.
bool is_grabbable_key(std::string_view code);

// Releases are optional: a back-end that sees only presses (Windows' RegisterHotKey)
// never reports one, so nothing may wait for a release.
enum class ShortcutState { pressed, released };
using ShortcutHandler = std::function<void(ShortcutState)>;

class ShortcutGrab {
public:
  virtual ~ShortcutGrab() = default;
};

class GlobalShortcuts {
public:
  virtual ~GlobalShortcuts() = default;

  // Whether `on_event` also hears releases (X11 does; RegisterHotKey does not).
  virtual bool reports_releases() const { return true; }

  // Grabs `accelerator` for the whole desktop; `on_event` gets its presses (also
  // auto-repeats) and, where reports_releases(), its releases on the back-end's event
  // thread, and must return quickly.
  // Errors: "Unknown key {code}", "{shortcut} is already registered." (by this program),
  // "{shortcut} is already taken by another program." (refused by the system), or the
  // platform's text. Any thread.
  [[nodiscard]] std::expected<std::unique_ptr<ShortcutGrab>, std::string>
  grab(const Accelerator &accelerator, ShortcutHandler on_event) {
    if (!is_grabbable_key(accelerator.key))
      return std::unexpected("Unknown key " + accelerator.key);
    if (!on_event)
      return std::unexpected(std::string("A shortcut needs a handler."));
    return do_grab(accelerator, std::move(on_event));
  }

protected:
  virtual std::expected<std::unique_ptr<ShortcutGrab>, std::string>
  do_grab(const Accelerator &accelerator, ShortcutHandler on_event) = 0;
};

inline std::string shortcut_taken_error(const Accelerator &accelerator) {
  return describe_accelerator(accelerator) + " is already taken by another program.";
}
inline std::string shortcut_duplicate_error(const Accelerator &accelerator) {
  return describe_accelerator(accelerator) + " is already registered.";
}

} // namespace tovk::host
