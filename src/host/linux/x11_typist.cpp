#include "host/linux/x11_typist.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "host/linux/x11_injection_codes.h"

namespace tovk::host::linux_host {

std::expected<DisplayPtr, std::string> open_typing_display() {
  auto display = open_x_display();
  if (!display)
    return std::unexpected(display.error());
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display->get(), &event_base, &error_base, &major, &minor))
    return std::unexpected(
        std::string("Synthetic input is not available: the X server lacks XTEST."));
  return display;
}

namespace {

// Clients take in a changed keymap some time after they hear of it: a key typed at once
// on a keycode just mapped is often read with another symbol, or none, even when the
// server has the mapping first (measured with GTK entries under the typing hook).
constexpr auto kMapSettle = std::chrono::milliseconds(30);
// A keycode given another symbol is read with its old one for longer: a terminal (xterm)
// typed "র" for a "স" sent 30 ms after such a change, with the machine idle, and never with
// 300 ms. Only a change of a keycode already in use waits this long.
constexpr auto kRemapSettle = std::chrono::milliseconds(300);
// What a key typed but not yet seen is given to reach its client where nothing tells (a
// terminal): a client that reads a key after a later change of its keycode's mapping may
// fetch the new map first and read the key with the new symbol, and a loaded desktop's
// client may take a good part of a second. Counted from the key's own typing, so only a
// keycode typed moments ago is waited for: typing with more symbols than keycodes.
constexpr auto kReuseGrace = std::chrono::milliseconds(1000);

// Keycodes with no symbols at all, lowest first: taken from the back, the highest (least
// likely to be given symbols later) first.
std::vector<KeyCode> spare_keycodes(Display *d) {
  int min = 0, max = 0;
  XDisplayKeycodes(d, &min, &max);
  int per = 0;
  KeySym *map = XGetKeyboardMapping(d, KeyCode(min), max - min + 1, &per);
  std::vector<KeyCode> spare;
  if (!map)
    return spare;
  for (int code = min; code <= max; ++code) {
    const KeySym *row = map + (code - min) * per;
    if (std::all_of(row, row + per, [](KeySym s) { return s == NoSymbol; }))
      spare.push_back(KeyCode(code));
  }
  XFree(map);
  return spare;
}

void set_mapping(Display *d, KeyCode code, KeySym sym) {
  KeySym row[2] = {sym, sym};
  XChangeKeyboardMapping(d, code, 2, row, 1);
}

} // namespace

KeySym keysym_for_char(char32_t c) {
  if (c == U'\n' || c == U'\r')
    return XK_Return;
  if (c == U'\t')
    return XK_Tab;
  if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
    return NoSymbol;
  if (c < 0x100)
    return static_cast<KeySym>(c); // Latin-1 keysyms equal their code points
  return static_cast<KeySym>(0x01000000 | c);
}

X11Typist::X11Typist(Display *display) : display_(display) {}

X11Typist::~X11Typist() {
  XSync(display_, False);
  if (!codes_.empty()) {
    if (typed_ > seen_) {
      auto last = std::chrono::steady_clock::time_point{};
      for (const Code &c : codes_)
        last = std::max(last, c.typed_at);
      std::this_thread::sleep_until(last + kReuseGrace);
    }
    for (const Code &c : codes_)
      set_mapping(display_, c.code, NoSymbol);
    XSync(display_, False);
  }
  for (const Code &c : codes_)
    injection_keycodes()[c.code].store(false);
}

void X11Typist::prepare(std::span<const KeySym> syms, std::size_t keep_free) {
  look_up();
  for (KeySym sym : syms) {
    if (spare_.size() <= keep_free)
      break;
    if (!by_sym_.contains(sym))
      code_for(sym);
  }
  settle();
}

bool X11Typist::type(std::span<const KeySym> keys) {
  std::vector<KeyCode> codes;
  for (std::size_t start = 0; start < keys.size();) {
    // The keycodes of as many keys as can be mapped at once: all, but for more symbols
    // than keycodes.
    ++typed_;
    codes.clear();
    std::size_t end = start;
    for (; end < keys.size() && keys[end] != NoSymbol; ++end) {
      const auto code = code_for(keys[end]);
      if (!code)
        break;
      codes.push_back(*code);
    }
    settle();
    for (KeyCode code : codes) {
      XTestFakeKeyEvent(display_, code, True, CurrentTime);
      XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }
    XFlush(display_);
    if (end == start || (end < keys.size() && keys[end] == NoSymbol))
      return false;
    start = end;
  }
  return true;
}

void X11Typist::settle() {
  const bool reused = std::exchange(reused_, false);
  if (!std::exchange(remapped_, false))
    return;
  XSync(display_, False);
  std::this_thread::sleep_for(reused ? kRemapSettle : kMapSettle);
}

std::size_t X11Typist::capacity() {
  look_up();
  return spare_.size() + codes_.size();
}

void X11Typist::look_up() {
  if (looked_up_)
    return;
  looked_up_ = true;
  spare_ = spare_keycodes(display_);
}

std::optional<KeyCode> X11Typist::take_spare() {
  look_up();
  while (!spare_.empty()) {
    const KeyCode code = spare_.back();
    spare_.pop_back();
    // Another typist of this process may hold it.
    if (!injection_keycodes()[code].exchange(true))
      return code;
  }
  return std::nullopt;
}

std::optional<KeyCode> X11Typist::code_for(KeySym sym) {
  if (auto found = by_sym_.find(sym); found != by_sym_.end()) {
    codes_.splice(codes_.end(), codes_, found->second);
    found->second->typed = typed_;
    found->second->typed_at = std::chrono::steady_clock::now();
    return found->second->code;
  }
  auto it = codes_.end();
  if (auto code = take_spare()) {
    it = codes_.insert(codes_.end(), Code{*code, NoSymbol, 0});
  } else {
    // Another symbol's keycode: the least recently used whose keys have been seen, else
    // the least recently used, once its keys have had time to reach their client; never
    // one of the keys about to be typed.
    auto victim = std::ranges::find_if(codes_, [&](const Code &c) { return c.typed <= seen_; });
    if (victim == codes_.end()) {
      if (codes_.empty() || codes_.front().typed == typed_)
        return std::nullopt;
      victim = codes_.begin();
      XSync(display_, False);
      std::this_thread::sleep_until(victim->typed_at + kReuseGrace);
    }
    by_sym_.erase(victim->sym);
    reused_ = true;
    codes_.splice(codes_.end(), codes_, victim);
    it = std::prev(codes_.end());
  }
  set_mapping(display_, it->code, sym);
  remapped_ = true;
  it->sym = sym;
  it->typed = typed_;
  it->typed_at = std::chrono::steady_clock::now();
  by_sym_[sym] = it;
  return it->code;
}

} // namespace tovk::host::linux_host
