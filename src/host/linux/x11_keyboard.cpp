// Synthetic keys through XTest. Modifiers and shortcut letters are pressed on the
// layout's own keys; text and editing keys are typed by the typist, on spare keycodes,
// whatever the layout.
#include <set>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "host/linux/x11_connection.h"
#include "host/linux/x11_typist.h"
#include "host/platform.h"

namespace tovk::host {

namespace {

using linux_host::DisplayPtr;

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

class XTestKeyboard final : public SyntheticKeyboard {
public:
  explicit XTestKeyboard(DisplayPtr display) : display_(std::move(display)), typist_(display_.get()) {}

  ~XTestKeyboard() override {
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
    const KeySym sym = keysym_of(key);
    return type({&sym, 1});
  }

  std::expected<void, std::string> do_type_text(std::u32string_view text) override {
    std::vector<KeySym> syms;
    syms.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
        continue; // CR LF is one line break
      const KeySym sym = linux_host::keysym_for_char(text[i]);
      if (sym == NoSymbol)
        return std::unexpected(
            std::string("The text holds a control character that cannot be typed."));
      syms.push_back(sym);
    }
    return type(syms);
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

  std::expected<void, std::string> type(std::span<const KeySym> syms) {
    if (!typist_.type(syms))
      return std::unexpected(std::string("No free key is left to type this character."));
    return {};
  }

  DisplayPtr display_;
  std::set<KeyCode> held_;
  linux_host::X11Typist typist_;
};

} // namespace

SyntheticKeyboardFactory make_platform_keyboard_factory() {
  return []() -> std::expected<std::unique_ptr<SyntheticKeyboard>, std::string> {
    auto display = linux_host::open_typing_display();
    if (!display)
      return std::unexpected(display.error());
    return std::make_unique<XTestKeyboard>(std::move(*display));
  };
}

} // namespace tovk::host
