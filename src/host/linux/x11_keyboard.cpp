// Synthetic keys through XTest. Characters that no key of the current layout produces
// (Bangla on a US layout) are typed by mapping them onto spare keycodes for the length
// of one text, then giving those keycodes back.
#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "host/linux/x11_connection.h"
#include "host/linux/x11_injection_codes.h"
#include "host/platform.h"

namespace tovk::host {

namespace {

using linux_host::DisplayPtr;

// Clients translate a key with the keymap they hold when they read it; the pauses let
// them take in a remapping before its first key and read the last key before the mapping
// goes back.
constexpr auto kRemapSettle = std::chrono::milliseconds(20);
constexpr auto kRestoreDelay = std::chrono::milliseconds(60);

KeySym keysym_of(Key key) {
  switch (key) {
  case Key::control:
    return XK_Control_L;
  case Key::alt:
    return XK_Alt_L;
  case Key::shift:
    return XK_Shift_L;
  case Key::c:
    return XK_c;
  case Key::v:
    return XK_v;
  }
  return NoSymbol;
}

KeySym keysym_of(EditKey key) {
  switch (key) {
  case EditKey::backspace:
    return XK_BackSpace;
  case EditKey::delete_forward:
    return XK_Delete;
  case EditKey::enter:
    return XK_Return;
  case EditKey::tab:
    return XK_Tab;
  case EditKey::escape:
    return XK_Escape;
  case EditKey::left:
    return XK_Left;
  case EditKey::right:
    return XK_Right;
  }
  return NoSymbol;
}

// NoSymbol for a character that cannot be typed (other control characters).
KeySym keysym_of(char32_t c) {
  if (c == U'\n')
    return XK_Return;
  if (c == U'\t')
    return XK_Tab;
  if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
    return NoSymbol;
  if (c < 0x100)
    return static_cast<KeySym>(c); // Latin-1 keysyms equal their code points
  return static_cast<KeySym>(0x01000000 | c);
}

class XTestTyper final : public SyntheticTyper {
public:
  explicit XTestTyper(DisplayPtr display) : display_(std::move(display)) {}

  ~XTestTyper() override {
    Display *d = display_.get();
    for (KeyCode code : held_)
      XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
  }

protected:
  std::expected<void, std::string> do_press(Key key) override { return send(keysym_of(key), true); }
  std::expected<void, std::string> do_release(Key key) override {
    return send(keysym_of(key), false);
  }
  std::expected<void, std::string> do_tap(EditKey key) override {
    if (auto r = send(keysym_of(key), true); !r)
      return r;
    return send(keysym_of(key), false);
  }

  std::expected<void, std::string> do_type_text(std::u32string_view text) override {
    std::vector<KeySym> syms;
    syms.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\r') {
        if (i + 1 < text.size() && text[i + 1] == U'\n')
          continue; // CR LF is one line break
        syms.push_back(XK_Return);
        continue;
      }
      KeySym sym = keysym_of(text[i]);
      if (sym == NoSymbol)
        return std::unexpected(
            std::string("The text holds a control character that cannot be typed."));
      syms.push_back(sym);
    }
    Display *d = display_.get();
    std::size_t start = 0;
    while (start < syms.size()) {
      // Map as many missing characters as there are spare keycodes, type up to the first
      // character that did not fit, give the keycodes back, repeat.
      auto spares = linux_host::spare_keycodes(display_.get());
      std::map<KeySym, KeyCode> mapped;
      std::size_t end = start;
      for (; end < syms.size(); ++end) {
        if (placement(syms[end]) || mapped.contains(syms[end]))
          continue;
        if (mapped.size() == spares.size())
          break;
        mapped[syms[end]] = spares[mapped.size()];
      }
      if (end == start)
        return std::unexpected(std::string("No free key is left to type this character."));
      if (!mapped.empty()) {
        for (const auto &[sym, code] : mapped)
          set_mapping(code, sym);
        XSync(d, False);
        std::this_thread::sleep_for(kRemapSettle);
      }
      std::expected<void, std::string> result;
      for (std::size_t i = start; i < end && result; ++i) {
        if (auto it = mapped.find(syms[i]); it != mapped.end())
          result = tap_code(it->second, false);
        else {
          auto [code, shifted] = *placement(syms[i]);
          result = tap_code(code, shifted);
        }
      }
      if (!mapped.empty()) {
        XSync(d, False);
        std::this_thread::sleep_for(kRestoreDelay);
        for (const auto &[sym, code] : mapped)
          set_mapping(code, NoSymbol);
        XSync(d, False);
      }
      if (!result)
        return result;
      start = end;
    }
    return {};
  }

private:
  std::expected<void, std::string> send(KeySym sym, bool down) {
    Display *d = display_.get();
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0)
      return std::unexpected(std::string("This key is not on the keyboard."));
    return send_code(code, down);
  }

  std::expected<void, std::string> send_code(KeyCode code, bool down) {
    Display *d = display_.get();
    if (!XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime))
      return std::unexpected(std::string("The X server refused a synthetic key."));
    XFlush(d);
    if (down)
      held_.insert(code);
    else
      held_.erase(code);
    return {};
  }

  std::expected<void, std::string> tap_code(KeyCode code, bool shifted) {
    const KeyCode shift = XKeysymToKeycode(display_.get(), XK_Shift_L);
    if (shifted) {
      if (shift == 0)
        return std::unexpected(std::string("This key is not on the keyboard."));
      if (auto r = send_code(shift, true); !r)
        return r;
    }
    auto result = send_code(code, true);
    if (result)
      result = send_code(code, false);
    if (shifted) {
      auto released = send_code(shift, false);
      if (result)
        result = released;
    }
    return result;
  }

  // The key that gives `sym` in the first group, and whether Shift is needed.
  std::optional<std::pair<KeyCode, bool>> placement(KeySym sym) {
    Display *d = display_.get();
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0)
      return std::nullopt;
    if (XkbKeycodeToKeysym(d, code, 0, 0) == sym)
      return std::pair{code, false};
    if (XkbKeycodeToKeysym(d, code, 0, 1) == sym)
      return std::pair{code, true};
    return std::nullopt;
  }

  void set_mapping(KeyCode code, KeySym sym) {
    KeySym row[2] = {sym, sym};
    XChangeKeyboardMapping(display_.get(), code, 2, row, 1);
  }

  DisplayPtr display_;
  std::set<KeyCode> held_;
};

std::expected<std::unique_ptr<XTestTyper>, std::string> make_typer() {
  auto display = linux_host::open_x_display();
  if (!display)
    return std::unexpected(display.error());
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display->get(), &event_base, &error_base, &major, &minor))
    return std::unexpected(
        std::string("Synthetic input is not available: the X server lacks XTEST."));
  return std::make_unique<XTestTyper>(std::move(*display));
}

} // namespace

SyntheticKeyboardFactory make_platform_keyboard_factory() {
  return []() -> std::expected<std::unique_ptr<SyntheticKeyboard>, std::string> {
    auto typer = make_typer();
    if (!typer)
      return std::unexpected(typer.error());
    return std::unique_ptr<SyntheticKeyboard>(std::move(*typer));
  };
}

SyntheticTyperFactory make_platform_typer_factory() {
  return []() -> std::expected<std::unique_ptr<SyntheticTyper>, std::string> {
    auto typer = make_typer();
    if (!typer)
      return std::unexpected(typer.error());
    return std::unique_ptr<SyntheticTyper>(std::move(*typer));
  };
}

} // namespace tovk::host
