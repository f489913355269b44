#pragma once
// System-wide Bangla typing switched on and off: the key buffer of the word being typed,
// the hook's decision for each key, the event queue to the relay, and the two threads
// ("phonetic-relay", then the hook's "phonetic-hook"). Typed letters are never lost: a key
// the hook swallows always reaches the relay, and the relay types the Roman text when the
// engine has no answer for it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "global_phonetic/events.h"
#include "global_phonetic/relay.h"
#include "host/system_typing.h"

namespace tovk::global_phonetic {

inline constexpr std::string_view kNotInitialised = "AppHandle not initialised";
// Sent to the pages whenever typing goes on or off: {"on": bool}.
inline constexpr std::string_view PHONETIC_TYPING_STATE_EVENT = "phonetic-typing-state";
// Sent to the pages when typing has to go a lesser way than the desktop's input method
// framework (none can be used): the reason's name ("no-input-method"), which the page says
// in its own language.
inline constexpr std::string_view PHONETIC_TYPING_NOTICE_EVENT = "phonetic-typing-notice";

// A word longer than this ends and the next letter starts a new one, so a key held down
// (thousands of repeats) costs the same small work per key as a short word.
inline constexpr std::size_t MAX_WORD_LENGTH = 40;

// What typing needs of the program, given once at setup.
struct TypingServices {
  host::TypingHookFactory make_hook;
  host::KeystrokeInjectorFactory make_injector;
  RelayServices relay;
  // The relay thread's body in place of the real relay (tests read the events).
  std::function<void(EventChannel &)> relay_loop;
  // Typing went on or off (the shortcut, the bar, the desktop's input source). The thread
  // that switched it.
  std::function<void(bool)> on_state;
  // Tests: runs first on each thread that switches typing for the hook (to make it late).
  std::function<void()> before_switch;
};

class PhoneticTyping {
public:
  PhoneticTyping() = default;
  ~PhoneticTyping(); // shutdown()
  PhoneticTyping(const PhoneticTyping &) = delete;
  PhoneticTyping &operator=(const PhoneticTyping &) = delete;

  // Keeps the services; only the first call counts. Any thread.
  void init(TypingServices services);

  // Switches typing on: empties the buffer, makes a new queue, starts the relay, installs
  // the hook and waits for it. On while on: nothing, success. Errors: kNotInitialised, the
  // injector's or the hook's text; typing is then off and nothing is left running. Start
  // and stop are serialised: whatever their order, at most one hook is installed. Any
  // thread but the hook's and the relay's.
  std::expected<void, std::string> start();
  // Switches typing off: ends the word as it stands, lets the relay hand over what it owes
  // (bounded; keys pressed meanwhile go behind it), then removes the hook, closes the queue
  // (the relay ends once it has handled what is queued) and empties the buffer. No text in
  // any application changes.
  void stop();
  // Stops, waits for the relay to finish what was queued and for the threads that switch
  // typing for the hook (one that had not begun does nothing): before the services they use
  // go away. Any thread but those.
  void shutdown();
  bool active() const { return active_.load(std::memory_order_acquire); }

  // The hook's decision for one key-down. A key that would pass is kept back and handed to
  // the relay, which types it after the text it still owes the application: passed at once,
  // it could land before that text, and keys the relay types while the hook holds a key
  // would land after it. Hook thread.
  host::HookVerdict on_key(const host::HookKeyPress &key);
  // Ends the word in progress, if any (Reset). Hook thread and the inject command.
  void end_word();
  // The pages' pick: empties the buffer and hands the text to the relay (dropped while off
  // or when the queue is full). Any thread.
  void inject(std::string bangla, bool add_space);

  // Puts an event in the queue without waiting; false when it was dropped.
  bool send(PhoneticEvent event);

private:
  std::expected<void, std::string> start_locked();
  void stop_locked();
  void switch_off_locked(); // stop_locked, and tells on_state when typing was on
  void on_hook_closed();
  void on_better_path();
  // Runs `body` under the lifecycle lock on a thread of this object's (the hook cannot be
  // dropped from its own thread); nothing while shutdown() runs.
  void switch_later(std::function<void()> body);
  void join_switchers();
  host::HookVerdict decide(const host::HookKeyPress &key);

  std::mutex lifecycle_; // start and stop, one at a time
  std::atomic<bool> active_{false};
  std::atomic<bool> pass_in_order_{false};
  std::mutex services_mutex_;
  std::optional<TypingServices> services_;

  std::mutex buffer_mutex_; // then sender_mutex_, never the other order
  std::string buffer_;
  std::mutex sender_mutex_;
  std::shared_ptr<EventChannel> sender_;

  std::thread relay_;
  std::unique_ptr<host::TypingHook> hook_;

  struct Switcher {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex switchers_mutex_; // after lifecycle_ when both are held
  std::vector<Switcher> switchers_;
  int closing_ = 0; // shutdown() calls running
};

// The program's one instance. Any thread.
PhoneticTyping &phonetic_typing();

// The shell's switches for the program's instance.
std::expected<void, std::string> start_phonetic_typing();
void stop_phonetic_typing();
// At exit, before the window host goes: stops typing and waits for the relay.
void shutdown_phonetic_typing();

} // namespace tovk::global_phonetic
