#pragma once
// Types any Unicode character through XTest, whatever the keyboard layout: each symbol goes
// out on a spare keycode (one with no symbols in the layout) mapped to it, so the keyboard
// hook, which grabs the layout's own keys, never sees it.
//
// Clients translate a key with the keymap they hold when they read it, and take in a
// changed keymap a moment after the change: a key goes out on a keycode only once its
// mapping has settled, and mappings stay (the least recently used keycode is taken when all
// are in use) so that most keys need none. Mapping ahead (prepare) lets that settle pass
// while nothing is typed. A keycode must not get another symbol, or be given back, while a
// key typed with it may still be unread: the owner says when the application has shown what
// was typed (keys_seen); until then such a keycode is taken only once a grace has passed
// since it was typed, and mapping ahead never waits for it. Mappings are given back when
// the typist is dropped. One thread at a time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "host/linux/x11_connection.h"

namespace tovk::host::linux_host {

// A connection of its own to the X server, with the XTEST extension typing needs.
std::expected<DisplayPtr, std::string> open_typing_display();

// The keysym that types `c`: Return for a line break, Tab for a tab, NoSymbol for any
// other control character or a value that is not a character.
KeySym keysym_for_char(char32_t c);

// What the typist asks of the X server and of time (tests give a fake).
class TypistServer {
public:
  using Clock = std::chrono::steady_clock;
  virtual ~TypistServer() = default;
  // Keycodes with no symbols at all, lowest first.
  virtual std::vector<KeyCode> spare_keycodes() = 0;
  // Gives `code` the symbol `sym` (NoSymbol: none).
  virtual void map(KeyCode code, KeySym sym) = 0;
  // Presses and releases `code`.
  virtual void tap(KeyCode code) = 0;
  // Sends what was asked; with `wait`, returns once the server has done it.
  virtual void flush(bool wait) = 0;
  virtual Clock::time_point now() = 0;
  virtual void sleep_until(Clock::time_point t) = 0;
};

class X11Typist {
public:
  using Clock = TypistServer::Clock;
  // Types on `display` (which must outlive it and have XTEST), with the keycodes that have
  // no symbols and that no other typist of this process holds.
  explicit X11Typist(Display *display);
  explicit X11Typist(std::unique_ptr<TypistServer> server);
  ~X11Typist();
  X11Typist(const X11Typist &) = delete;
  X11Typist &operator=(const X11Typist &) = delete;

  // How many keycodes it can map (some may be taken by another typist meanwhile).
  std::size_t capacity();

  // Maps `syms` ahead of typing while more than `keep_free` spare keycodes stay unmapped,
  // then, with `take`, on keycodes of other symbols that may be taken at once (their keys
  // seen, or typed longer than the grace ago), never one of `syms`. Never waits: the
  // mappings settle while nothing is typed.
  void prepare(std::span<const KeySym> syms, std::size_t keep_free, bool take = false);

  // Presses and releases each symbol in turn and sends them to the server. False when a
  // symbol is NoSymbol or no keycode is free at all; the keys before it are typed.
  bool type(std::span<const KeySym> keys);

  // The application has shown every key typed so far: their keycodes may be remapped at
  // once.
  void keys_seen() { seen_ = typed_; }

private:
  struct Code {
    KeyCode code = 0;
    KeySym sym = NoSymbol;
    std::uint64_t typed = 0;  // the batch it was last typed in, 0 never
    std::uint64_t touched = 0; // the pick it was last asked for in
    Clock::time_point typed_at{};
    Clock::time_point settled{}; // its mapping has reached the clients
  };
  enum class Pick { typing, ahead };

  // The keycode that types `sym`: its own, a spare one while more than `keep_free` are
  // left, or, with `take`, another symbol's (typing may wait for its grace). Marks it
  // used by the current pick.
  std::optional<std::list<Code>::iterator> code_for(KeySym sym, Pick pick, std::size_t keep_free,
                                                    bool take);
  std::optional<KeyCode> take_spare();
  void look_up();

  std::unique_ptr<TypistServer> server_;
  bool looked_up_ = false;
  std::vector<KeyCode> spare_; // not yet taken, the highest last
  std::list<Code> codes_;      // taken and mapped, least recently used first
  std::map<KeySym, std::list<Code>::iterator> by_sym_;
  std::uint64_t typed_ = 0;   // batches typed
  std::uint64_t seen_ = 0;    // batches the application has shown
  std::uint64_t touches_ = 0; // picks (a batch typed, a prepare)
  struct Stats {
    int mapped = 0, reused = 0;
    Clock::duration grace{}, settle{};
  } stats_;
};

} // namespace tovk::host::linux_host
