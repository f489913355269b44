#pragma once
// The keycodes a real keyboard sends, read before the program under test puts symbols of
// its own on spare keycodes to type with. Looked up afterwards, a symbol can resolve to the
// program's keycode (the lowest keycode wins): a key no keyboard sends and the program's
// hook does not take, so a driver typing it would go around what it means to test.
#include <cstdlib>
#include <cstring>
#include <map>

#include <X11/Xlib.h>

namespace tovk::driver {

class KeyboardKeys {
public:
  explicit KeyboardKeys(Display *d) {
    int min = 0, max = 0;
    XDisplayKeycodes(d, &min, &max);
    int per = 0;
    KeySym *map = XGetKeyboardMapping(d, static_cast<KeyCode>(min), max - min + 1, &per);
    if (map == nullptr)
      return;
    // Searched as XKeysymToKeycode does: each level across all keycodes, lowest first.
    for (int level = 0; level < per; ++level)
      for (int code = min; code <= max; ++code)
        if (const KeySym sym = map[(code - min) * per + level]; sym != NoSymbol)
          codes_.emplace(sym, static_cast<KeyCode>(code));
    XFree(map);
  }

  KeyCode code(KeySym sym) const {
    const auto found = codes_.find(sym);
    return found == codes_.end() ? 0 : found->second;
  }

private:
  std::map<KeySym, KeyCode> codes_;
};

// The table read at the first call: drivers type their first key (the shortcut that turns
// typing on) before the program maps anything.
inline KeyCode keyboard_keycode(Display *d, KeySym sym) {
  static const KeyboardKeys keys(d);
  return keys.code(sym);
}

// The X server repeats a key held longer than its repeat delay (660 ms here): a driver's
// press and release, sent together, can come that far apart on a loaded machine, and the
// application then gets the key again and again. A user's keys under test are the keys the
// driver meant: the server's autorepeat is off while the driver runs (on again after), unless
// TOVK_DRIVER_AUTOREPEAT=on asks to measure with it.
// A connection of its own, so that it outlives the driver's.
class AutoRepeatOff {
public:
  AutoRepeatOff() {
    const char *keep = std::getenv("TOVK_DRIVER_AUTOREPEAT");
    if (keep && std::strcmp(keep, "on") == 0)
      return;
    d_ = XOpenDisplay(nullptr);
    if (!d_)
      return;
    XKeyboardState state{};
    XGetKeyboardControl(d_, &state);
    was_on_ = state.global_auto_repeat == AutoRepeatModeOn;
    XAutoRepeatOff(d_);
    XSync(d_, False);
    changed_ = true;
  }
  ~AutoRepeatOff() {
    if (changed_ && was_on_) {
      XAutoRepeatOn(d_);
      XSync(d_, False);
    }
    if (d_)
      XCloseDisplay(d_);
  }
  AutoRepeatOff(const AutoRepeatOff &) = delete;
  AutoRepeatOff &operator=(const AutoRepeatOff &) = delete;

private:
  Display *d_ = nullptr;
  bool was_on_ = false;
  bool changed_ = false;
};

} // namespace tovk::driver
