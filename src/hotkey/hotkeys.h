#pragma once
// The program's global shortcuts: registering the four user shortcuts and the vision
// shortcut as one set (with rollback to the previous set), dispatching a press to its
// feature, and the key hook that serves a voice shortcut that is a bare function key.
#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/desktop.h"
#include "host/shortcuts.h"
#include "host/single_key_hook.h"
#include "host/window_host.h"
#include "host/window_labels.h"
#include "hotkey/shortcut.h"

namespace tovk::hotkey {

inline constexpr std::string_view QUICK_ASK_WINDOW = host::windows::QUICK_ASK;
inline constexpr std::string_view NO_VOICE_TARGET =
    "Tovra could not identify the app that should receive the voice text.";
inline constexpr std::string_view NO_GLOBAL_SHORTCUTS =
    "Global shortcuts are not available on this desktop.";

// The sentence for a shortcut another program holds: "Writing shortcut '{}' is already in
// use. Please choose a different shortcut." and the same for the other roles.
std::string shortcut_in_use_text(Role role, std::string_view text);

// The entry points of the features the shortcuts start. Every one but `phonetic_typing_on`
// must be set: the Hotkeys refuse to start without them. Each may be called on the shortcut
// thread, the key-hook thread or the async runtime.
struct ShortcutFeatures {
  // The writing shortcut's task: the matched text and the window in front (maybe none).
  std::function<void(const std::string &shortcut, std::optional<host::NativeWindow> front)>
      writing_task;
  // Opens a voice session for `front`; error text for the log.
  std::function<std::expected<void, std::string>(host::NativeWindow front)> open_voice;
  // System-wide phonetic typing; `phonetic_typing_on` tells its real state (unset: the
  // shortcut keeps its own on/off state).
  std::function<std::expected<void, std::string>()> start_phonetic_typing;
  std::function<void()> stop_phonetic_typing;
  std::function<bool()> phonetic_typing_on;
  std::function<std::expected<void, std::string>()> open_selection_overlay;
};

// What the shortcuts need of the desktop. Referenced objects outlive the Hotkeys.
struct HotkeyServices {
  host::GlobalShortcuts *shortcuts = nullptr; // none: every registration fails
  host::WindowHost *windows = nullptr;        // none: Quick Ask finds no window
  std::function<std::optional<host::NativeWindow>()> foreground_window; // unset: none
  host::SingleKeyHookFactory key_hook; // unset: a bare function key does nothing
  // Runs work off the calling thread (the async runtime); unset: rt::spawn.
  std::function<void(std::function<void()>)> spawn;
};

class Hotkeys {
public:
  // Aborts when a required feature is unset: a wiring fault, never a state of the desktop.
  Hotkeys(HotkeyServices services, ShortcutFeatures features);
  // Stops the key hook and waits for its threads, gives every shortcut back.
  ~Hotkeys();
  Hotkeys(const Hotkeys &) = delete;
  Hotkeys &operator=(const Hotkeys &) = delete;

  // Validates the set, then replaces everything registered by it: the four shortcuts (a
  // voice shortcut that is a bare function key goes to the key hook instead) and the
  // vision shortcut unless one of the four is Alt+S. On a refused shortcut the previous
  // set is put back and the error is a sentence for the user ("Writing shortcut '{}' is
  // already in use. Please choose a different shortcut.", ...). Not concurrently with
  // itself.
  std::expected<void, std::string> register_shortcuts(const ShortcutSet &set);

  // Start-up's registration: validates the set as above, then registers each shortcut on
  // its own, so one that another program holds does not take the others down. Gives the
  // roles whose shortcut was refused (empty: the whole set is in force); the set's texts
  // count as registered either way, and a refused role stays taken until a set is
  // registered in full. Not concurrently with register_shortcuts.
  std::expected<std::vector<Role>, std::string> register_shortcuts_each(const ShortcutSet &set);

  // The roles another program held at the last registration, in role order. Any thread.
  std::vector<Role> taken_roles() const;

  // The text of `role` in the last set registered in full, none before the first.
  std::optional<std::string> registered(Role role) const;

  // The handler of every registered shortcut: a press starts the feature of the first
  // role whose registered text parses to `pressed`, else of the vision shortcut; a
  // release does nothing. Any thread; returns quickly.
  void handle_global_shortcut(const Shortcut &pressed, host::ShortcutState state);

  // The shortcut's own idea of whether phonetic typing is on.
  bool phonetic_hotkey_on() const;

  // The program is ending: from now on no press or hooked key starts anything, the key
  // hook stops and the shortcuts are given back to the desktop. The object stays usable,
  // so a registration still in flight (a settings save) ends normally; whatever it grabs
  // is given back when the Hotkeys go. Any thread.
  void stop_dispatch();

  // Lets the key hook run from now on (setup calls it once before the first
  // registration; a sync before it does nothing).
  void init_voice_key_hook();
  // Starts the key hook when `voice_text` is a bare function key, stops it otherwise.
  void sync_voice_key_hook(std::string_view voice_text);
  void stop_voice_key_hook();
  bool voice_key_hook_running() const;

  struct Impl;

private:
  std::shared_ptr<Impl> impl_;
};

} // namespace tovk::hotkey
