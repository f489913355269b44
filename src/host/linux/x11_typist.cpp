#include "host/linux/x11_typist.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "host/linux/x11_injection_codes.h"
#include "support/log.h"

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

constexpr std::string_view kTarget = "tovk_lib::host::typist";

// Clients take in a changed keymap some time after they hear of it: a key typed at once
// on a keycode just mapped is often read with another symbol, or none, even when the
// server has the mapping first (measured with GTK entries under the typing hook). A
// keycode that had another symbol needs no longer once the keys typed with it are read
// (kReuseGrace): xterm got 0 of 75 sentences wrong at 30-100 ms a key, idle and with 4
// busy processes, on the 19 spare keycodes of the evdev layout; waiting 300 ms there, as
// after a wrong letter once seen with 5 keycodes, put 300 ms on most of its words.
constexpr auto kMapSettle = std::chrono::milliseconds(30);
// What a key typed but not yet seen is given to reach its client where nothing tells (a
// terminal): a client that reads a key after a later change of its keycode's mapping may
// fetch the new map first and read the key with the new symbol, and a loaded desktop's
// client may take a good part of a second. Counted from the key's own typing, so only a
// keycode typed moments ago is waited for: typing with more symbols than keycodes.
constexpr auto kReuseGrace = std::chrono::milliseconds(1000);

// The X server and the real clock.
class XServer final : public TypistServer {
public:
  explicit XServer(Display *display) : d_(display) {}

  std::vector<KeyCode> spare_keycodes() override {
    int min = 0, max = 0;
    XDisplayKeycodes(d_, &min, &max);
    int per = 0;
    KeySym *map = XGetKeyboardMapping(d_, KeyCode(min), max - min + 1, &per);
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

  void map(KeyCode code, KeySym sym) override {
    KeySym row[2] = {sym, sym};
    XChangeKeyboardMapping(d_, code, 2, row, 1);
  }

  void tap(KeyCode code) override {
    XTestFakeKeyEvent(d_, code, True, CurrentTime);
    XTestFakeKeyEvent(d_, code, False, CurrentTime);
  }

  void flush(bool wait) override {
    if (wait)
      XSync(d_, False);
    else
      XFlush(d_);
  }

  Clock::time_point now() override { return Clock::now(); }
  void sleep_until(Clock::time_point t) override { std::this_thread::sleep_until(t); }

private:
  Display *d_;
};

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

X11Typist::X11Typist(Display *display) : X11Typist(std::make_unique<XServer>(display)) {}

X11Typist::X11Typist(std::unique_ptr<TypistServer> server) : server_(std::move(server)) {}

X11Typist::~X11Typist() {
  server_->flush(true);
  if (!codes_.empty()) {
    if (typed_ > seen_) {
      auto last = Clock::time_point{};
      for (const Code &c : codes_)
        last = std::max(last, c.typed_at);
      server_->sleep_until(last + kReuseGrace);
    }
    for (const Code &c : codes_)
      server_->map(c.code, NoSymbol);
    server_->flush(true);
  }
  for (const Code &c : codes_)
    injection_keycodes()[c.code].store(false);
}

void X11Typist::prepare(std::span<const KeySym> syms, std::size_t keep_free, bool take) {
  look_up();
  ++touches_;
  for (KeySym sym : syms)
    if (sym != NoSymbol)
      code_for(sym, Pick::ahead, keep_free, take);
  server_->flush(false);
}

bool X11Typist::type(std::span<const KeySym> keys) {
  look_up();
  stats_ = {};
  std::vector<std::list<Code>::iterator> batch;
  bool typed_all = true;
  for (std::size_t start = 0; start < keys.size();) {
    // The keycodes of as many keys as can be mapped at once: all, but for more symbols
    // than keycodes.
    ++typed_;
    ++touches_;
    batch.clear();
    auto settled = Clock::time_point{};
    std::size_t end = start;
    for (; end < keys.size() && keys[end] != NoSymbol; ++end) {
      const auto code = code_for(keys[end], Pick::typing, 0, true);
      if (!code)
        break;
      batch.push_back(*code);
      settled = std::max(settled, (*code)->settled);
    }
    if (const auto now = server_->now(); settled > now) {
      server_->flush(true);
      server_->sleep_until(settled);
      stats_.settle += server_->now() - now;
    }
    for (auto code : batch)
      server_->tap(code->code);
    server_->flush(false);
    const auto now = server_->now();
    for (auto code : batch)
      code->typed_at = now;
    if (end == start || (end < keys.size() && keys[end] == NoSymbol)) {
      typed_all = false;
      break;
    }
    start = end;
  }
  if (stats_.mapped > 0)
    TOVK_LOG_DEBUG(kTarget, "typed {} keys: {} keycodes mapped, {} of them taken from another "
                            "symbol; {} ms waiting for keys to be read, {} ms for mappings",
                   keys.size(), stats_.mapped, stats_.reused,
                   std::chrono::duration_cast<std::chrono::milliseconds>(stats_.grace).count(),
                   std::chrono::duration_cast<std::chrono::milliseconds>(stats_.settle).count());
  return typed_all;
}

std::size_t X11Typist::capacity() {
  look_up();
  return spare_.size() + codes_.size();
}

void X11Typist::look_up() {
  if (looked_up_)
    return;
  looked_up_ = true;
  spare_ = server_->spare_keycodes();
}

std::optional<KeyCode> X11Typist::take_spare() {
  while (!spare_.empty()) {
    const KeyCode code = spare_.back();
    spare_.pop_back();
    // Another typist of this process may hold it.
    if (!injection_keycodes()[code].exchange(true))
      return code;
  }
  return std::nullopt;
}

std::optional<std::list<X11Typist::Code>::iterator>
X11Typist::code_for(KeySym sym, Pick pick, std::size_t keep_free, bool take) {
  if (auto found = by_sym_.find(sym); found != by_sym_.end()) {
    auto it = found->second;
    codes_.splice(codes_.end(), codes_, it);
    it->touched = touches_;
    if (pick == Pick::typing)
      it->typed = typed_;
    return it;
  }
  const auto now = server_->now();
  auto it = codes_.end();
  if (spare_.size() > keep_free) {
    if (auto code = take_spare())
      it = codes_.insert(codes_.end(), Code{.code = *code});
  }
  if (it == codes_.end()) {
    if (!take)
      return std::nullopt;
    // Another symbol's keycode, never one of this pick's: the least recently used whose
    // keys have been seen or had their grace, else (typing) the one whose grace ends first.
    auto free_now = [&](const Code &c) {
      return c.typed <= seen_ || c.typed_at + kReuseGrace <= now;
    };
    auto victim = codes_.end();
    for (auto c = codes_.begin(); c != codes_.end(); ++c) {
      if (c->touched == touches_)
        continue;
      if (free_now(*c)) {
        victim = c;
        break;
      }
      if (pick == Pick::typing && (victim == codes_.end() || c->typed_at < victim->typed_at))
        victim = c;
    }
    if (victim == codes_.end() || (pick == Pick::ahead && !free_now(*victim)))
      return std::nullopt;
    if (!free_now(*victim)) {
      server_->flush(true);
      const auto before = server_->now();
      server_->sleep_until(victim->typed_at + kReuseGrace);
      stats_.grace += server_->now() - before;
    }
    by_sym_.erase(victim->sym);
    codes_.splice(codes_.end(), codes_, victim);
    it = victim;
    ++stats_.reused;
  }
  server_->map(it->code, sym);
  ++stats_.mapped;
  it->sym = sym;
  it->touched = touches_;
  if (pick == Pick::typing)
    it->typed = typed_;
  it->settled = server_->now() + kMapSettle;
  by_sym_[sym] = it;
  return it;
}

} // namespace tovk::host::linux_host
