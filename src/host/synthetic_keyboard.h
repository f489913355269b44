#pragma once
// Synthetic key presses and typed text sent to whatever window has the keyboard focus.
// Every operation that types makes its own instance and drops it when done; an instance
// releases the keys it still holds when it is destroyed. Keys and text typed are never
// logged.
#include <chrono>
#include <expected>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "host/pause.h"

namespace tovk::host {

// The generic modifiers (not their left or right variants) and the letter keys we use.
enum class Key { control, alt, shift, c, v };
enum class EditKey { backspace, delete_forward, enter, tab, escape, left, right };

class SyntheticKeyboard {
public:
  virtual ~SyntheticKeyboard() = default;

  // Each returns nothing or the platform's error text, unchanged. The calling thread.
  std::expected<void, std::string> press(Key key) { return do_press(key); }
  std::expected<void, std::string> release(Key key) { return do_release(key); }
  // A press followed by a release.
  std::expected<void, std::string> click(Key key) { return do_click(key); }

  // Types `text` (UTF-8) character by character, whatever the keyboard layout. Line
  // breaks type Enter, tabs Tab. Error: the platform's text; the characters before the
  // failing one have been typed.
  std::expected<void, std::string> type_text(std::string_view text) {
    if (text.empty())
      return {};
    return do_type_text(utf8::to_utf32(text));
  }
  // Presses and releases `key` `count` times.
  std::expected<void, std::string> tap(EditKey key, std::size_t count = 1) {
    for (std::size_t i = 0; i < count; ++i)
      if (auto r = do_tap(key); !r)
        return r;
    return {};
  }

protected:
  virtual std::expected<void, std::string> do_press(Key key) = 0;
  virtual std::expected<void, std::string> do_release(Key key) = 0;
  virtual std::expected<void, std::string> do_click(Key key) {
    if (auto r = do_press(key); !r)
      return r;
    return do_release(key);
  }
  virtual std::expected<void, std::string> do_type_text(std::u32string_view text) = 0;
  virtual std::expected<void, std::string> do_tap(EditKey key) = 0;
};

// Makes a fresh instance with default settings, or answers the platform's error text
// (no synthetic input on this desktop). Any thread.
using SyntheticKeyboardFactory =
    std::function<std::expected<std::unique_ptr<SyntheticKeyboard>, std::string>()>;

// ---- Keystroke helpers; their pauses are blocking sleeps of the calling thread ----------

// Releases Alt, Control and Shift in that order (keys of the shortcut that started an
// operation may still be down); failures are ignored.
inline void release_modifier_keys(SyntheticKeyboard &keyboard) {
  (void)keyboard.release(Key::alt);
  (void)keyboard.release(Key::control);
  (void)keyboard.release(Key::shift);
}

// `modifiers`+`key`: press the modifiers in order, pause, click `key`, pause, release the
// modifiers in reverse order. A failed modifier press releases those already down and ends
// it at once with that error; once they are all down the click and the releases are all
// attempted, and the click's error wins over the first release's.
inline std::expected<void, std::string>
send_shortcut(SyntheticKeyboard &keyboard, std::initializer_list<Key> modifiers, Key key,
              std::chrono::milliseconds pause = std::chrono::milliseconds(0),
              const Pause &wait = block_for) {
  std::vector<Key> down;
  for (Key modifier : modifiers) {
    if (auto pressed = keyboard.press(modifier); !pressed) {
      for (auto held = down.rbegin(); held != down.rend(); ++held)
        (void)keyboard.release(*held);
      return pressed;
    }
    down.push_back(modifier);
  }
  if (pause.count() > 0)
    wait(pause);
  auto result = keyboard.click(key);
  if (pause.count() > 0)
    wait(pause);
  for (auto held = down.rbegin(); held != down.rend(); ++held)
    if (auto released = keyboard.release(*held); !released && result)
      result = std::move(released);
  return result;
}

// Control+`key`, as send_shortcut.
inline std::expected<void, std::string>
send_control_shortcut(SyntheticKeyboard &keyboard, Key key,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(0),
                      const Pause &wait = block_for) {
  return send_shortcut(keyboard, {Key::control}, key, pause, wait);
}

} // namespace tovk::host
