#pragma once
// Reading the text selected in another program and putting text into another program,
// through the clipboard and synthetic Control+C / Control+V (a terminal's own paste key). A capture
// loads the clipboard with a marker, sends the copy shortcut and watches the clipboard until it
// holds something else; the clipboard's earlier contents are put back afterwards. A
// terminal gets no copy shortcut (it would interrupt the program running there): its
// selection is read where the terminal keeps it (X11's PRIMARY).
#include <array>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ai/transform.h"
#include "host/desktop.h"
#include "host/synthetic_keyboard.h"

namespace tovk::ai {

// Written to the clipboard before the copy shortcut; a clipboard still holding exactly
// this text has not been replaced by the copy (yet).
inline constexpr std::string_view CAPTURE_SENTINEL = "__TOVK_EMPTY__";

// The waits of one capture. The reads are each preceded by their own wait; a second copy
// shortcut follows a miss at the second read.
struct CaptureTimings {
  std::chrono::milliseconds after_release;
  std::chrono::milliseconds after_focus;
  std::chrono::milliseconds after_marker;
  std::array<std::chrono::milliseconds, 4> before_read;
};

using namespace std::chrono_literals;
inline constexpr CaptureTimings FAST_CAPTURE{40ms, 40ms, 80ms, {100ms, 175ms, 250ms, 325ms}};
inline constexpr CaptureTimings SLOW_CAPTURE{80ms, 80ms, 100ms, {100ms, 175ms, 250ms, 325ms}};
inline constexpr std::chrono::milliseconds COPY_STEP_PAUSE{20};
inline constexpr std::chrono::milliseconds PASTE_FOCUS_WAIT{100};
inline constexpr std::chrono::milliseconds PASTE_STEP_PAUSE{30};

// The answer of a capture that the program's end stopped.
inline constexpr std::string_view CAPTURE_STOPPED = "The program is closing.";

// The captures of one run of the program, so that its end can stop them and wait for them.
// Any thread.
class CaptureGate {
public:
  // The end of the program: from now on a capture stops at its next step (its pauses end at
  // once), giving the clipboard back when it had replaced it, and none starts. `settled`
  // runs once no capture is in flight any more: at once, on this thread, when none is;
  // else on the thread of the last one, after its give-back. A later call only replaces
  // `settled` when a capture is still in flight.
  void close(std::function<void()> settled);
  bool closed() const;

  // Waits `d` of real time, less once closed.
  void wait(std::chrono::milliseconds d);

  // Held by a capture while it runs; false when the gate is closed (the capture refuses).
  [[nodiscard]] bool enter();
  void leave();

private:
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool closed_ = false;
  int in_flight_ = 0;
  std::function<void()> settled_;
};

// Pauses on the services' clock (the real one sleeps, a manual one moves on).
host::Pause pause_on(rt::Clock &clock);

// Control, pause, click C, pause, release Control; the first error once Control is down.
std::expected<void, std::string> send_copy_shortcut(host::SyntheticKeyboard &keyboard,
                                                    const host::Pause &pause);

// Makes `text` the clipboard's text. Errors: NO_CLIPBOARD, the platform's text.
std::expected<void, std::string> write_clipboard_text(const AiServices &services,
                                                      std::string_view text);

// The selected text of `target` (none: whatever has the keyboard focus), trimmed; the
// empty text when nothing was copied. Captures run one at a time; the clipboard holds its
// earlier contents again afterwards, also when the gate of `services` closes meanwhile
// (the capture then answers CAPTURE_STOPPED). From a terminal, the selection it owns, without a key
// or a wait; the empty text when it holds none. Errors: a target that is gone or cannot be brought
// to the front, the keyboard's or clipboard's failure to start, the first copy shortcut's error.
// Blocks the calling thread for about 0.3 to 1.2 s, up to 2 s when a slow application
// needed the second copy shortcut (its late copy is waited out before the give-back).
std::expected<std::string, std::string>
capture_selected_text(const AiServices &services, std::optional<host::NativeWindow> target,
                      const CaptureTimings &timings = FAST_CAPTURE);

// Why a paste did not happen: the keys could not be sent (or the target is gone or not in
// front), or the window is a terminal with no key that pastes the clipboard, so no key
// was sent and the text stays on the clipboard for the user.
struct PasteFailure {
  enum class Kind { failed, no_paste_key };
  Kind kind = Kind::failed;
  std::string text; // for the user
};

// The paste keys of `keys` (Control+V, or Shift+Control+V), with `pause` between the
// steps. Errors: NO_PASTE_KEY for PasteKeys::none (nothing sent), else as
// host::send_shortcut.
std::expected<void, std::string> send_paste_keys(host::SyntheticKeyboard &keyboard,
                                                 host::PasteKeys keys,
                                                 std::chrono::milliseconds pause = {},
                                                 const host::Pause &wait = host::block_for);

// Brings `target` to the front and checks it is there (none: no focusing, no wait; the
// keys go to whatever has the focus), then sends the paste key of the window that gets
// it: Control+V, a terminal's own key, or none at all (Kind::no_paste_key, NO_PASTE_KEY)
// for a terminal without one. Errors (Kind::failed): the target's, the keyboard's. Blocks
// about 160 ms.
std::expected<void, PasteFailure> paste_into_window(const AiServices &services,
                                                    std::optional<host::NativeWindow> target);

} // namespace tovk::ai
