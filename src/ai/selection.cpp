#include "ai/selection.h"

#include <memory>
#include <mutex>
#include <utility>

#include "support/runtime.h"

#include "support/log.h"
#include "support/text.h"

namespace tovk::ai {
namespace {

constexpr std::string_view LOG_TARGET = "tovk_lib::ai";

// Two captures at once would take each other's marker and restore each other's
// clipboard; one system clipboard means one capture at a time.
std::mutex &capture_mutex() {
  static std::mutex m;
  return m;
}

std::expected<std::unique_ptr<host::SyntheticKeyboard>, std::string>
make_keyboard(const AiServices &services) {
  if (!services.keyboard)
    return std::unexpected(std::string(NO_SYNTHETIC_KEYBOARD));
  return services.keyboard();
}

// Keys go to a known target only while it is still there and in front.
std::expected<void, std::string> target_in_front(const AiServices &services,
                                                 std::optional<host::NativeWindow> target) {
  if (!target)
    return {};
  if (services.desktop == nullptr)
    return std::unexpected(std::string(NO_DESKTOP));
  return services.desktop->check_target_in_front(*target);
}

std::expected<void, std::string> bring_forward(const AiServices &services,
                                               std::optional<host::NativeWindow> target,
                                               std::chrono::milliseconds settle,
                                               const host::Pause &pause) {
  if (!target)
    return {};
  if (services.desktop == nullptr)
    return std::unexpected(std::string(NO_DESKTOP));
  return services.desktop->focus_target(*target, settle, pause);
}

// The window the copy shortcut would reach: the target, else whatever is in front.
std::optional<host::NativeWindow> receiver_of(const AiServices &services,
                                              std::optional<host::NativeWindow> target) {
  if (target || services.desktop == nullptr)
    return target;
  return services.desktop->foreground_window();
}

bool is_hit(const std::expected<std::string, std::string> &read) {
  return read && !read->empty() && *read != CAPTURE_SENTINEL;
}

// How long a capture stopped by the program's end watches for a copy already asked for.
constexpr std::chrono::milliseconds STOPPED_COPY_WAIT{300};
constexpr std::chrono::milliseconds STOPPED_COPY_POLL{25};

// A capture's place in the gate, left however the capture ends.
struct GateEntry {
  CaptureGate *gate;
  ~GateEntry() {
    if (gate != nullptr)
      gate->leave();
  }
};

// The capture's pauses: on the services' clock, cut short once the gate closes.
host::Pause capture_pause(const AiServices &services) {
  CaptureGate *gate = services.captures;
  if (gate == nullptr)
    return pause_on(services.time());
  if (services.clock == nullptr)
    return [gate](std::chrono::milliseconds d) { gate->wait(d); };
  return [gate, clock = services.clock](std::chrono::milliseconds d) {
    if (!gate->closed())
      clock->sleep(d);
  };
}

} // namespace

void CaptureGate::close(std::function<void()> settled) {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (in_flight_ > 0) {
      settled_ = std::move(settled);
      settled = nullptr;
    }
  }
  woken_.notify_all();
  if (settled)
    settled();
}

bool CaptureGate::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void CaptureGate::wait(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  woken_.wait_for(lock, d, [this] { return closed_; });
}

bool CaptureGate::enter() {
  std::lock_guard lock(mutex_);
  if (closed_)
    return false;
  ++in_flight_;
  return true;
}

void CaptureGate::leave() {
  std::function<void()> settled;
  {
    std::lock_guard lock(mutex_);
    if (--in_flight_ == 0 && closed_)
      settled = std::exchange(settled_, nullptr);
  }
  if (settled)
    settled();
}

host::Pause pause_on(rt::Clock &clock) {
  return [&clock](std::chrono::milliseconds d) { clock.sleep(d); };
}

std::expected<void, std::string> send_copy_shortcut(host::SyntheticKeyboard &keyboard,
                                                    const host::Pause &pause) {
  return host::send_control_shortcut(keyboard, host::Key::c, COPY_STEP_PAUSE, pause);
}

std::expected<void, std::string> write_clipboard_text(const AiServices &services,
                                                      std::string_view text) {
  if (services.clipboard == nullptr)
    return std::unexpected(std::string(NO_CLIPBOARD));
  return services.clipboard->write_text(text);
}

std::expected<std::string, std::string>
capture_selected_text(const AiServices &services, std::optional<host::NativeWindow> target,
                      const CaptureTimings &timings) {
  if (services.clipboard == nullptr)
    return std::unexpected(std::string(NO_CLIPBOARD));
  CaptureGate *gate = services.captures;
  if (gate != nullptr && !gate->enter())
    return std::unexpected(std::string(CAPTURE_STOPPED));
  const GateEntry entry{gate};
  const auto stopped = [gate] { return gate != nullptr && gate->closed(); };
  host::Clipboard &clipboard = *services.clipboard;
  const host::Pause pause = capture_pause(services);
  std::lock_guard one_at_a_time(capture_mutex());
  if (stopped())
    return std::unexpected(std::string(CAPTURE_STOPPED));

  // A terminal turns Control+C into an interrupt of the program running in it, and keeps
  // what the user selected in the selection it owns: read that, send no key.
  if (const auto receiver = receiver_of(services, target);
      receiver && services.desktop != nullptr && services.desktop->is_terminal(*receiver)) {
    auto selected = clipboard.read_selection_of(*receiver);
    if (!selected)
      return std::unexpected(std::move(selected.error()));
    return std::string(text::trim(selected->value_or("")));
  }

  auto keyboard = make_keyboard(services);
  if (!keyboard)
    return std::unexpected(std::move(keyboard.error()));
  // Keys of the shortcut that started the capture may still be down.
  host::release_modifier_keys(**keyboard);
  pause(timings.after_release);
  if (auto focused = bring_forward(services, target, timings.after_focus, pause); !focused)
    return std::unexpected(std::move(focused.error()));

  // The user's clipboard is given back afterwards: one that could not be kept (its owner
  // did not answer in time) is not touched at all, or it would be lost.
  auto snapshot = clipboard.snapshot();
  if (!snapshot) {
    TOVK_LOG_WARN(LOG_TARGET, "Could not keep the clipboard before a capture: {}",
                  snapshot.error());
    return std::unexpected(std::move(snapshot.error()));
  }
  if (stopped())
    return std::unexpected(std::string(CAPTURE_STOPPED));
  const host::ClipboardSnapshot saved = std::move(*snapshot);
  // Copy shortcuts sent whose copy has not been seen yet.
  int copies_pending = 0;
  auto give_back = [&] {
    // Stopped by the program's end: a copy on its way would land on the given-back
    // clipboard and stay there, so the copies get a short while to land first.
    if (stopped() && copies_pending > 0) {
      rt::Clock &clock = services.time();
      for (const auto until = clock.now() + STOPPED_COPY_WAIT;
           copies_pending > 0 && clock.now() < until;) {
        clock.sleep(STOPPED_COPY_POLL);
        if (is_hit(clipboard.read_text()) && --copies_pending > 0)
          (void)clipboard.write_text(CAPTURE_SENTINEL);
      }
    }
    if (auto restored = clipboard.restore(saved); !restored)
      TOVK_LOG_WARN(LOG_TARGET, "Could not restore the clipboard after a capture: {}",
                    restored.error());
  };

  // Without the marker, the clipboard's old text would pass for the selection.
  if (auto marked = clipboard.write_text(CAPTURE_SENTINEL); !marked)
    return std::unexpected(std::move(marked.error()));
  pause(timings.after_marker);
  if (stopped()) {
    give_back();
    return std::unexpected(std::string(CAPTURE_STOPPED));
  }

  auto sent = target_in_front(services, target);
  if (sent)
    sent = send_copy_shortcut(**keyboard, pause);
  if (!sent) {
    give_back();
    return std::unexpected(std::move(sent.error()));
  }
  copies_pending = 1;

  bool second_copy_sent = false;
  for (std::size_t k = 0; k < timings.before_read.size(); ++k) {
    pause(timings.before_read[k]);
    if (stopped())
      break;
    auto read = clipboard.read_text();
    if (is_hit(read)) {
      copies_pending = 0;
      std::string text(text::trim(*read));
      // A slow application still has the second copy to handle: given back before it
      // lands, the clipboard would end up holding the selection instead of the user's text.
      if (second_copy_sent && clipboard.write_text(CAPTURE_SENTINEL)) {
        copies_pending = 1;
        for (const auto wait : timings.before_read) {
          pause(wait);
          if (stopped())
            break;
          if (is_hit(clipboard.read_text())) {
            copies_pending = 0;
            break;
          }
        }
      }
      give_back();
      return text;
    }
    if (k == 1 && !stopped() && target_in_front(services, target)) {
      second_copy_sent = true; // a slow application gets a second try
      ++copies_pending;
      (void)send_copy_shortcut(**keyboard, pause);
    }
  }
  give_back();
  if (stopped())
    return std::unexpected(std::string(CAPTURE_STOPPED));
  return std::string();
}

std::expected<void, std::string> send_paste_keys(host::SyntheticKeyboard &keyboard,
                                                 host::PasteKeys keys,
                                                 std::chrono::milliseconds pause,
                                                 const host::Pause &wait) {
  switch (keys) {
  case host::PasteKeys::control_v:
    return host::send_shortcut(keyboard, {host::Key::control}, host::Key::v, pause, wait);
  case host::PasteKeys::shift_control_v:
    return host::send_shortcut(keyboard, {host::Key::control, host::Key::shift}, host::Key::v,
                               pause, wait);
  case host::PasteKeys::none:
    break;
  }
  return std::unexpected(std::string(NO_PASTE_KEY));
}

std::expected<void, PasteFailure> paste_into_window(const AiServices &services,
                                                    std::optional<host::NativeWindow> target) {
  const auto failed = [](std::string text) {
    return std::unexpected(PasteFailure{PasteFailure::Kind::failed, std::move(text)});
  };
  const auto receiver = receiver_of(services, target);
  const host::PasteKeys keys = receiver && services.desktop != nullptr
                                   ? services.desktop->paste_keys(*receiver)
                                   : host::PasteKeys::control_v;
  if (keys == host::PasteKeys::none)
    return std::unexpected(
        PasteFailure{PasteFailure::Kind::no_paste_key, std::string(NO_PASTE_KEY)});

  const host::Pause pause = pause_on(services.time());
  auto keyboard = make_keyboard(services);
  if (!keyboard)
    return failed(std::move(keyboard.error()));
  if (auto focused = bring_forward(services, target, PASTE_FOCUS_WAIT, pause); !focused)
    return failed(std::move(focused.error()));
  if (auto sent = send_paste_keys(**keyboard, keys, PASTE_STEP_PAUSE, pause); !sent)
    return failed(std::move(sent.error()));
  return {};
}

} // namespace tovk::ai
