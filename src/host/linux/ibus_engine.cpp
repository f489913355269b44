// The engine talks to ibus-daemon over a connection of its own, not through libibus's
// IBusBus: that object is one per process and the toolkit's input module (this program's
// own windows are IBus clients) may already hold it on the main loop. Everything here that
// touches IBus runs on the engine's thread; other threads hand it jobs.
//
// How text reaches the application: the word in progress is the engine's preedit, handed
// over with commit-on-reset (the client commits it when the focus leaves); a word ends by
// one commit, with the space that ended it; a key kept back behind owed text is forwarded
// through the engine, on the same stream as the commits. Never "commit, then let the
// application handle the key": X terminals, through IBus's XIM bridge, would get the key
// before the text. A client that waits for each answer (GTK 4) is the exception: it drops
// forwarded keys, so its keys are answered "not handled". Either way, the text that follows
// a key handed back waits until the client's text shows the key has taken effect.
#include "host/linux/ibus_engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <ibus.h>
#include <pthread.h>

#include "base/utf8.h"
#include "host/committed_text.h"
#include "host/input_source.h"
#include "host/user_input_source.h"
#include "support/log.h"
#include "support/paths.h"

namespace tovk::host::linux_host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host::ibus";
constexpr const char *kEngineName = "tovra";
// Where the user's own input source is kept while typing holds the daemon's.
constexpr const char *kUserSourceFile = "input-source-before-typing";
constexpr const char *kIbusService = "org.freedesktop.IBus";
constexpr const char *kIbusPath = "/org/freedesktop/IBus";
// A job the relay hands the engine's thread runs at once unless the daemon hangs.
constexpr auto kJobLimit = std::chrono::milliseconds(2000);
// How long typing off (and the program's end) waits for the daemon to take the user's own
// input source back.
constexpr auto kGiveBackLimit = std::chrono::milliseconds(1500);
// Each step of reaching a daemon (the connection, then the engine's registration) is given
// this long: a daemon that is stopped still accepts connections but never answers, and the
// engine's thread goes on serving meanwhile. Both steps fit in the first switch-on's wait.
constexpr guint kConnectStepMs = 1500;
constexpr auto kConnectLimit = std::chrono::milliseconds(2 * kConnectStepMs + 100);
// After the daemon went away: how often and how long to look for the next one. A restart
// takes well under a second; a desktop whose daemon is gone for good costs nothing after.
// Typing that is on shows off once the wait is over: keys reach the applications untouched
// then, and the next switch-on takes the other path. A daemon that comes back later is
// found by its address file.
constexpr guint kReconnectEveryMs = 250;
constexpr auto kReconnectFor = std::chrono::seconds(8);
// Keys kept back for the relay, by token; more than this many in flight is past any queue.
constexpr std::size_t kKeyRing = 1024;
// Evdev's Enter, as IBus numbers hardware keys.
constexpr guint kReturnKeycode = 28;
// Text held behind a key the client has not applied yet goes out once no key has come
// from it for this long, even without a sign that the key took effect: by then the client
// has handled the keys it had queued. (A loaded machine was seen to keep a client between
// two of its queued keys for 135 ms.) And at the latest this long after the key, for a key
// that changed nothing the client reports (Home at the start of a line) while the user
// types on.
constexpr auto kWithheldQuiet = std::chrono::milliseconds(1000);
constexpr auto kWithheldAtMost = std::chrono::milliseconds(2500);

struct KeptKey {
  std::uint32_t token = 0;
  guint keyval = 0;
  guint keycode = 0;
  guint state = 0;
};

// The character a key types as text, or 0: keys with Control or Alt, and keys that type no
// character (or a control character), are keys.
char32_t character_of(guint keyval, guint state) {
  if (state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_SUPER_MASK | IBUS_META_MASK))
    return 0;
  const gunichar c = ibus_keyval_to_unicode(keyval);
  if (c < 0x20 || c == 0x7f || !g_unichar_validate(c))
    return 0;
  return static_cast<char32_t>(c);
}

// Keys that change the text before the caret or move the caret in a text field, and so
// leave a sign in the text the client reports (or make it reset the engine) once they
// take effect. Others (Escape, Control+S) may change nothing there.
bool edits_text(guint keyval, guint state) {
  switch (keyval) {
  case IBUS_KEY_Return:
  case IBUS_KEY_KP_Enter:
  case IBUS_KEY_ISO_Enter:
  case IBUS_KEY_Tab:
  case IBUS_KEY_ISO_Left_Tab:
    return (state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_SUPER_MASK)) == 0;
  case IBUS_KEY_BackSpace:
  case IBUS_KEY_Delete:
  case IBUS_KEY_KP_Delete:
  case IBUS_KEY_Left:
  case IBUS_KEY_Right:
  case IBUS_KEY_Up:
  case IBUS_KEY_Down:
  case IBUS_KEY_Home:
  case IBUS_KEY_End:
  case IBUS_KEY_Page_Up:
  case IBUS_KEY_Page_Down:
  case IBUS_KEY_KP_Left:
  case IBUS_KEY_KP_Right:
  case IBUS_KEY_KP_Up:
  case IBUS_KEY_KP_Down:
  case IBUS_KEY_KP_Home:
  case IBUS_KEY_KP_End:
    return (state & (IBUS_MOD1_MASK | IBUS_SUPER_MASK)) == 0;
  default:
    // Paste, cut, undo and redo.
    return (state & IBUS_CONTROL_MASK) != 0 && (state & (IBUS_MOD1_MASK | IBUS_SUPER_MASK)) == 0 &&
           (keyval == IBUS_KEY_v || keyval == IBUS_KEY_V || keyval == IBUS_KEY_x ||
            keyval == IBUS_KEY_X || keyval == IBUS_KEY_z || keyval == IBUS_KEY_Z ||
            keyval == IBUS_KEY_y || keyval == IBUS_KEY_Y);
  }
}

bool is_modifier(guint keyval) {
  switch (keyval) {
  case IBUS_KEY_Shift_L:
  case IBUS_KEY_Shift_R:
  case IBUS_KEY_Control_L:
  case IBUS_KEY_Control_R:
  case IBUS_KEY_Caps_Lock:
  case IBUS_KEY_Shift_Lock:
  case IBUS_KEY_Meta_L:
  case IBUS_KEY_Meta_R:
  case IBUS_KEY_Alt_L:
  case IBUS_KEY_Alt_R:
  case IBUS_KEY_Super_L:
  case IBUS_KEY_Super_R:
  case IBUS_KEY_Hyper_L:
  case IBUS_KEY_Hyper_R:
  case IBUS_KEY_ISO_Level3_Shift:
  case IBUS_KEY_ISO_Level5_Shift:
  case IBUS_KEY_Num_Lock:
  case IBUS_KEY_Mode_switch:
    return true;
  default:
    return false;
  }
}

// The daemon's address, as ibus_get_address() finds it: IBUS_ADDRESS, else the address
// file of a daemon that is still alive. Read here: ibus_get_address() hands out a buffer it
// frees on its next call, and the toolkit's input module calls it on the main thread.
std::optional<std::string> daemon_address() {
  if (const gchar *fixed = g_getenv("IBUS_ADDRESS"); fixed && *fixed)
    return std::string(fixed);
  gchar *contents = nullptr;
  if (!g_file_get_contents(ibus_get_socket_path(), &contents, nullptr, nullptr))
    return std::nullopt;
  std::optional<std::string> address;
  long pid = -1;
  gchar **lines = g_strsplit(contents, "\n", -1);
  for (gchar **line = lines; *line; ++line) {
    if (g_str_has_prefix(*line, "IBUS_ADDRESS="))
      address = std::string(*line + std::strlen("IBUS_ADDRESS="));
    else if (g_str_has_prefix(*line, "IBUS_DAEMON_PID="))
      pid = std::strtol(*line + std::strlen("IBUS_DAEMON_PID="), nullptr, 10);
  }
  g_strfreev(lines);
  g_free(contents);
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0)
    return std::nullopt;
  if (address && address->empty())
    address.reset();
  return address;
}

HookKeyPress press_of(guint keyval, guint state) {
  HookKeyPress p;
  p.shift = (state & IBUS_SHIFT_MASK) != 0;
  p.control_or_alt = (state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK)) != 0;
  if (keyval >= 'a' && keyval <= 'z') {
    p.key = HookKey::letter;
    p.character = static_cast<char>(keyval);
  } else if (keyval >= 'A' && keyval <= 'Z') {
    // Caps Lock alone gives capitals too; only Shift makes a capital letter.
    p.key = HookKey::letter;
    p.character = static_cast<char>(keyval - 'A' + 'a');
  } else if (keyval >= '0' && keyval <= '9') {
    p.key = HookKey::digit;
    p.character = static_cast<char>(keyval);
  } else {
    switch (keyval) {
    case IBUS_KEY_BackSpace:
      p.key = HookKey::backspace;
      break;
    case IBUS_KEY_Return:
      p.key = HookKey::enter;
      break;
    case IBUS_KEY_space:
      p.key = HookKey::space;
      break;
    case IBUS_KEY_Escape:
      p.key = HookKey::escape;
      break;
    case IBUS_KEY_Up:
      p.key = HookKey::up;
      break;
    case IBUS_KEY_Down:
      p.key = HookKey::down;
      break;
    case IBUS_KEY_grave:
    case IBUS_KEY_asciitilde:
      p.key = HookKey::backtick;
      p.character = '`';
      break;
    default:
      p.key = HookKey::other;
    }
  }
  return p;
}

} // namespace

struct Job {
  std::function<void()> fn;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
};

class IbusTyping {
public:
  IbusTyping() {
    thread_ = std::thread([this] { run(); });
  }

  // Waits until the first connection was tried.
  bool available() {
    std::unique_lock lock(state_mutex_);
    state_cv_.wait_for(lock, kConnectLimit, [&] { return tried_; });
    return registered_.load();
  }

  // Runs `fn` on the engine's thread and waits for it (bounded); false when it did not
  // run in time. `fn` must own what it uses: it may still run after a timeout. Jobs run
  // from the thread's loop, or at once while a key of a client that waits for its answer
  // is held for them.
  bool call(std::function<void()> fn) {
    if (std::this_thread::get_id() == thread_.get_id()) {
      fn();
      return true;
    }
    auto job = std::make_shared<Job>();
    job->fn = std::move(fn);
    {
      std::lock_guard lock(jobs_mutex_);
      jobs_.push_back(job);
    }
    jobs_cv_.notify_all();
    g_main_context_invoke_full(
        ctx_, G_PRIORITY_HIGH,
        [](gpointer self) -> gboolean {
          static_cast<IbusTyping *>(self)->drain_jobs();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    std::unique_lock lock(job->m);
    return job->cv.wait_for(lock, kJobLimit, [&] { return job->done; });
  }

  // ---- The hook's side: any thread ----

  void attach(TypingHookHandlers handlers) {
    {
      std::lock_guard lock(handlers_mutex_);
      handlers_ = std::make_shared<TypingHookHandlers>(std::move(handlers));
    }
    call([this] {
      if (source_.typing_on() == InputSourceOwner::Action::select) {
        user_source_.taking();
        make_global();
      }
    });
  }

  // Typing is off (switched off, or the program ending): the user's own source is selected
  // again before this returns (bounded), so that a program that exits next leaves it behind.
  void detach() {
    {
      std::lock_guard lock(handlers_mutex_);
      handlers_.reset();
    }
    auto given = std::make_shared<std::promise<void>>();
    std::future<void> done = given->get_future();
    const bool here = std::this_thread::get_id() == thread_.get_id();
    call([this, given] {
      source_.typing_off();
      give_back_source([given] { given->set_value(); });
    });
    if (!here)
      done.wait_for(kGiveBackLimit);
  }

  // The program is ending. The daemon drops its input source along with the engine's
  // component, whatever the source is, so the engine leaves first, and the source the user
  // had is then selected again from a plain connection, whose choice outlives this process.
  // Bounded; any thread but the engine's.
  void end() {
    call([this] { leave_daemon(); });
  }

  // Called on the engine's thread each time the engine is registered with a daemon, while
  // set. Any thread.
  void on_back(std::function<void()> fn) {
    std::lock_guard lock(back_mutex_);
    back_ = std::move(fn);
  }

  std::optional<CaretRect> caret() {
    std::lock_guard lock(caret_mutex_);
    return caret_;
  }

  // ---- The injector's side: engine thread (through call) ----

  void edit_preedit(std::size_t erase, std::u32string_view text) {
    erase = std::min(erase, preedit_.size()); // never more than the preedit holds
    preedit_.erase(preedit_.size() - erase);
    preedit_ += text;
    show_preedit();
  }

  // Hands the preedit to the application, with `tail` after it in the same text.
  void commit_preedit(std::u32string_view tail = {}) {
    if (preedit_.empty() && tail.empty())
      return;
    const bool shown = !preedit_.empty() && !waits(current_);
    std::u32string text = preedit_ + std::u32string(tail);
    preedit_.clear();
    if (!current_)
      return;
    if (shown)
      ibus_engine_update_preedit_text_with_mode(current_, ibus_text_new_from_static_string(""), 0,
                                                FALSE, IBUS_ENGINE_PREEDIT_COMMIT);
    if (holding()) {
      withheld_ += text;
      return;
    }
    send_text(std::move(text));
  }

  void send_text(std::u32string text) {
    const std::string utf8 = utf8::to_utf8(text);
    ibus_engine_commit_text(current_, ibus_text_new_from_string(utf8.c_str()));
    client_text_.committed(std::move(text));
  }

  // The word has ended. When the key that ended it is a printable character on its way to
  // the application, the word waits for it: both go as one text.
  void end_word() {
    if (delimiter_token_ == 0)
      commit_preedit();
  }

  void forward(guint keyval, guint keycode, guint state) {
    if (!current_)
      return;
    ibus_engine_forward_key_event(current_, keyval, keycode, state);
    handed_back(keyval, state);
  }

  // A key kept back behind owed text. A character goes in as text, on the stream of the
  // commits: a forwarded key is put back into the client's event queue, where it can come
  // out after text committed later.
  void pass_kept(std::uint32_t token) {
    if (token == delimiter_token_)
      delimiter_token_ = 0;
    const KeptKey &k = kept_[token % kKeyRing];
    if (k.token != token || token == 0) {
      commit_preedit();
      return;
    }
    if (const char32_t c = character_of(k.keyval, k.state)) {
      commit_preedit(std::u32string(1, c));
      return;
    }
    commit_preedit();
    if (token == held_token_) {
      held_passes_ = true; // answered "not handled": the client's own way for its key
      return;
    }
    forward(k.keyval, k.keycode, k.state);
  }

  // The Enter that ended a word: the held key itself when its client waits for answers.
  void pass_return() {
    const KeptKey &k = kept_[held_token_ % kKeyRing];
    if (held_token_ != 0 && k.token == held_token_ && k.keyval == IBUS_KEY_Return) {
      held_passes_ = true;
      return;
    }
    forward(IBUS_KEY_Return, kReturnKeycode, 0);
  }

  // Engine thread.
  void drain_jobs() {
    while (true) {
      std::shared_ptr<Job> job;
      {
        std::lock_guard lock(jobs_mutex_);
        if (jobs_.empty())
          return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job->fn();
      {
        std::lock_guard lock(job->m);
        job->done = true;
      }
      job->cv.notify_all();
    }
  }

  static guint return_keycode() { return kReturnKeycode; }
  static guint return_keyval() { return IBUS_KEY_Return; }

  // ---- Engine callbacks: engine thread ----

  gboolean on_key(IBusEngine *engine, guint keyval, guint keycode, guint state) {
    current_ = engine;
    if ((state & IBUS_RELEASE_MASK) || is_modifier(keyval))
      return FALSE;
    const std::shared_ptr<TypingHookHandlers> handlers = current_handlers();
    if (!handlers || !handlers->on_key)
      return FALSE; // typing is off: every key passes untouched
    HookKeyPress press = press_of(keyval, state);
    std::uint32_t token = ++next_token_;
    if (token == 0)
      token = ++next_token_;
    kept_[token % kKeyRing] = KeptKey{token, keyval, keycode, state};
    if (holding())
      arm_withheld_timer(); // counted from the client's last key
    press.native = token;
    // Set before the relay can see the word end: a printable key that ends a word is
    // kept back, and the word's commit waits for it.
    const bool delimiter = press.key == HookKey::other && character_of(keyval, state) != 0;
    if (delimiter)
      delimiter_token_ = token;
    // A client that waits for each answer (GTK 4) drops forwarded keys and takes text
    // sent while it waits after the key: its key is held until the relay has done what
    // the key asked, and a key that passes is answered "not handled".
    const bool holds = waits(engine);
    if (holds) {
      held_token_ = token;
      held_passes_ = false;
    }
    const HookVerdict verdict = handlers->on_key(press);
    if (holds && verdict == HookVerdict::swallow)
      hold_for_relay(*handlers);
    held_token_ = 0;
    if (verdict == HookVerdict::pass) {
      if (delimiter_token_ == token)
        delimiter_token_ = 0;
      // Nothing is owed, but the key still goes out on the stream of the commits, never
      // back through the answer: a client that waits for the answer (IBus's XIM bridge)
      // takes it before the signals that came in meanwhile, and commits can wait there a
      // while under load.
      if (holds && character_of(keyval, state) == 0) {
        handed_back(keyval, state);
        return FALSE;
      }
      pass_kept(token);
    }
    if (held_passes_ && holds) {
      handed_back(keyval, state);
      return FALSE;
    }
    return TRUE;
  }

  // A key handed back to the client, answered "not handled" or forwarded, can take effect
  // after text committed later: GTK 4's input module waits for the answer by running the
  // application's loop, which takes in the keys already queued, and their text lands first;
  // GTK 3's puts a forwarded key at the back of the application's queue, behind keys still
  // waiting there. Text committed after such a key is held until the client's text shows the
  // key took effect. A client that does not report its text keeps its toolkit's order.
  void handed_back(guint keyval, guint state) {
    handed_key_ = std::chrono::steady_clock::now();
    if (!client_text_.known() || !edits_text(keyval, state))
      return;
    // A second such key before the first took effect: the client applies the two in its own
    // order, and the text held for the first goes now.
    release_withheld();
    unapplied_since_ = std::chrono::steady_clock::now();
    arm_withheld_timer();
  }

  // The text before the client's caret: a change the engine's commits do not
  // explain is the application's own, so the key handed back has taken effect.
  void on_client_text(IBusEngine *engine, std::u32string before) {
    if (engine != current_)
      return;
    if (!client_text_.reported(std::move(before)) && holding())
      release_withheld();
  }

  void release_withheld() {
    cancel_timer(withheld_timer_);
    std::u32string text = std::move(withheld_);
    withheld_.clear();
    if (!text.empty() && current_)
      send_text(std::move(text));
  }

  // A key handed back has not taken effect yet: text committed since is held, and the
  // timer that gives it out at the latest runs.
  bool holding() const { return withheld_timer_ != 0; }

  void arm_withheld_timer() {
    const auto left = unapplied_since_ + kWithheldAtMost - std::chrono::steady_clock::now();
    const auto wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(left),
                                 std::chrono::milliseconds(0), kWithheldQuiet);
    start_timer(withheld_timer_, static_cast<guint>(wait.count()), &IbusTyping::release_withheld);
  }

  // Runs the relay's jobs here until it owes nothing (bounded: the engine answers the
  // relay within 200 ms).
  void hold_for_relay(const TypingHookHandlers &handlers) {
    if (!handlers.owed)
      return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (handlers.owed() && std::chrono::steady_clock::now() < deadline) {
      drain_jobs();
      std::unique_lock lock(jobs_mutex_);
      jobs_cv_.wait_for(lock, std::chrono::milliseconds(1), [&] { return !jobs_.empty(); });
    }
    drain_jobs();
  }

  void on_focus_in(IBusEngine *engine) {
    // Its text tells when a key handed back has taken effect.
    if (engine->client_capabilities & IBUS_CAP_SURROUNDING_TEXT)
      ibus_engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
    if (current_ != engine) {
      release_withheld();
      client_text_.forget();
      // The client committed the preedit it showed when its focus left.
      preedit_.clear();
      current_ = engine;
      word_break();
    }
  }

  void on_focus_out(IBusEngine *engine) {
    if (current_ == engine) {
      release_withheld();
      client_text_.forget();
      preedit_.clear();
      word_break();
    }
  }

  // The client committed the preedit it showed (commit-on-reset): a click, a caret moved
  // by the application. With no preedit shown there was nothing to hand over, and a word
  // whose first letters are still on their way goes on.
  //
  // A key handed back to a GTK 3 client goes through its event queue and may come out after
  // the next word's preedit was shown; the text view then resets the input method for that
  // key and the client drops the preedit. That reset is the key's, not the user's: the
  // preedit is shown again and the word goes on.
  void on_reset(IBusEngine *engine) {
    if (current_ != engine)
      return;
    // Text views ask for a reset as they apply Enter, Backspace or a caret move.
    release_withheld();
    const bool keys_reset =
        handed_key_ && std::chrono::steady_clock::now() - *handed_key_ < std::chrono::seconds(2);
    handed_key_.reset();
    if (preedit_.empty())
      return;
    if (keys_reset) {
      show_preedit();
      return;
    }
    preedit_.clear();
    word_break();
  }

  void on_cursor(IBusEngine *engine, gint x, gint y, gint w, gint h) {
    if (engine != current_ && current_)
      return;
    std::lock_guard lock(caret_mutex_);
    caret_ = CaretRect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                       static_cast<double>(h)};
  }

  void on_engine_gone(IBusEngine *engine) {
    engines_.erase(engine);
    if (current_ == engine) {
      current_ = nullptr;
      preedit_.clear();
      release_withheld(); // nobody to give it to
    }
  }

  void on_engine_made(IBusEngine *engine) { engines_.insert(engine); }

private:
  std::function<void()> back_handler() {
    std::lock_guard lock(back_mutex_);
    return back_;
  }

  std::shared_ptr<TypingHookHandlers> current_handlers() {
    std::lock_guard lock(handlers_mutex_);
    return handlers_;
  }

  // Typing is off from here: the keys no longer come to the engine.
  void typing_let_go() {
    if (const auto handlers = current_handlers(); handlers && handlers->on_closed)
      handlers->on_closed();
  }

  void word_break() {
    const std::shared_ptr<TypingHookHandlers> handlers = current_handlers();
    if (handlers && handlers->on_word_break)
      handlers->on_word_break();
  }

  // A client that waits for each answer gets no preedit: it would still show one, not yet
  // cleared, while it handles a key answered "not handled" (GTK 4 then puts that key after
  // the next word). The word shows in the candidate popup and comes in whole.
  static bool waits(IBusEngine *engine) {
    return engine && (engine->client_capabilities & IBUS_CAP_SYNC_PROCESS_KEY) != 0;
  }

  void show_preedit() {
    if (!current_ || waits(current_))
      return;
    const std::string text = utf8::to_utf8(preedit_);
    IBusText *t = ibus_text_new_from_string(text.c_str());
    const guint n = static_cast<guint>(preedit_.size());
    if (n > 0)
      ibus_text_append_attribute(t, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0, n);
    ibus_engine_update_preedit_text_with_mode(current_, t, n, n > 0 ? TRUE : FALSE,
                                              IBUS_ENGINE_PREEDIT_COMMIT);
  }

  // Runs `fn` once on the engine's thread after `ms` unless cancelled first; `slot` holds
  // its source meanwhile and is 0 again once it ran or was cancelled.
  void start_timer(guint &slot, guint ms, void (IbusTyping::*fn)()) {
    cancel_timer(slot);
    struct Shot {
      IbusTyping *self;
      guint *slot;
      void (IbusTyping::*fn)();
    };
    GSource *timer = g_timeout_source_new(ms);
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
          const Shot &shot = *static_cast<Shot *>(data);
          *shot.slot = 0;
          (shot.self->*shot.fn)();
          return G_SOURCE_REMOVE;
        },
        new Shot{this, &slot, fn}, [](gpointer data) { delete static_cast<Shot *>(data); });
    slot = g_source_attach(timer, ctx_);
    g_source_unref(timer);
  }

  void cancel_timer(guint &slot) {
    if (slot)
      g_source_destroy(g_main_context_find_source_by_id(ctx_, slot));
    slot = 0;
  }

  static std::optional<std::filesystem::path> user_source_file() {
    auto dir = paths::app_local_data_dir();
    if (!dir)
      return std::nullopt;
    return *dir / kUserSourceFile;
  }

  void give_back_source(std::function<void()> done);
  void leave_daemon();
  void read_sources(std::function<void(std::string)> then);

  void run();
  void connect();
  void on_connected(GDBusConnection *connection, GError *error);
  void on_registered(bool ok);
  void attempt_done();
  void arm_step_timer();
  void step_timed_out();
  void end_attempt();
  void next_try_soon();
  void disconnect();
  void register_engine();
  void make_global();
  void watch_address();
  void reconnect_soon();
  void daemon_gone();

  static void on_closed(GDBusConnection *, gboolean, GError *, gpointer data) {
    TOVK_LOG_INFO(kTarget, "ibus: the daemon's connection closed");
    auto *self = static_cast<IbusTyping *>(data);
    self->disconnect();
    self->reconnect_soon();
  }

  static void on_global_engine(GDBusConnection *, const gchar *, const gchar *, const gchar *,
                               const gchar *, GVariant *parameters, gpointer data) {
    auto *self = static_cast<IbusTyping *>(data);
    const gchar *name = nullptr;
    g_variant_get(parameters, "(&s)", &name);
    if (!name)
      return;
    self->daemon_source_ = name;
    self->user_source_.seen(name);
    switch (self->source_.source_changed(std::string_view(name) == kEngineName)) {
    case InputSourceOwner::Action::none:
      return;
    case InputSourceOwner::Action::select:
      self->make_global();
      return;
    case InputSourceOwner::Action::switched_away:
      break;
    }
    TOVK_LOG_INFO(kTarget, "ibus: the desktop switched to another input source");
    self->typing_let_go();
  }

  std::thread thread_;
  GMainContext *ctx_ = g_main_context_new();
  GMainLoop *loop_ = g_main_loop_new(ctx_, FALSE);

  std::mutex state_mutex_;
  std::condition_variable state_cv_;
  bool tried_ = false;
  std::atomic<bool> registered_{false};

  std::mutex handlers_mutex_;
  std::shared_ptr<TypingHookHandlers> handlers_;

  std::mutex caret_mutex_;
  std::optional<CaretRect> caret_;

  std::mutex back_mutex_;
  std::function<void()> back_;

  std::mutex jobs_mutex_;
  std::condition_variable jobs_cv_;
  std::deque<std::shared_ptr<Job>> jobs_;

  // Engine thread only.
  GDBusConnection *connection_ = nullptr;
  std::uint64_t connection_id_ = 0; // which connection an answer belongs to
  std::string address_;             // the daemon's address connection_ was made to
  InputSourceOwner source_;
  UserInputSource user_source_{kEngineName, user_source_file()};
  std::string daemon_source_;        // the daemon's source as last reported or selected
  std::vector<std::string> preload_; // the daemon's sources, from its settings
  guint reconnect_source_ = 0;
  bool reconnecting_ = false;
  std::chrono::steady_clock::time_point reconnect_until_;
  // The connection or registration under way, if any: cancelled when it takes too long or a
  // newer daemon shows up.
  GCancellable *attempt_ = nullptr;
  guint attempt_timer_ = 0;
  std::uint64_t attempt_id_ = 0;
  IBusFactory *factory_ = nullptr;
  guint closed_handler_ = 0;
  guint engine_signal_ = 0;
  GFileMonitor *monitor_ = nullptr;
  std::set<IBusEngine *> engines_;
  IBusEngine *current_ = nullptr;
  std::u32string preedit_;
  std::uint32_t next_token_ = 0;
  // When a key was last handed back to the client; its reset is still to come.
  std::optional<std::chrono::steady_clock::time_point> handed_key_;
  std::uint32_t held_token_ = 0;      // the key of a waiting client, held for the relay
  bool held_passes_ = false;          // the relay passed that key
  std::uint32_t delimiter_token_ = 0; // the printable key that ended the word, on its way
  std::array<KeptKey, kKeyRing> kept_{};
  // Text committed since a key handed back to the focused client, held until the key has
  // taken effect (or its timer runs out: holding() while it is armed).
  std::chrono::steady_clock::time_point unapplied_since_;
  std::u32string withheld_;
  guint withheld_timer_ = 0;
  CommittedText client_text_;
};

namespace {

IbusTyping *g_ibus = nullptr; // set before the engine type is registered

struct TovkIbusEngine {
  IBusEngine parent;
};
struct TovkIbusEngineClass {
  IBusEngineClass parent;
};

G_DEFINE_TYPE(TovkIbusEngine, tovk_ibus_engine, IBUS_TYPE_ENGINE)

void tovk_ibus_engine_init(TovkIbusEngine *self) {
  g_ibus->on_engine_made(IBUS_ENGINE(self));
}

void engine_destroy(IBusObject *object) {
  g_ibus->on_engine_gone(IBUS_ENGINE(object));
  IBUS_OBJECT_CLASS(tovk_ibus_engine_parent_class)->destroy(object);
}

void tovk_ibus_engine_class_init(TovkIbusEngineClass *klass) {
  IBUS_OBJECT_CLASS(klass)->destroy = engine_destroy;
  IBusEngineClass *engine = IBUS_ENGINE_CLASS(klass);
  engine->process_key_event = [](IBusEngine *e, guint keyval, guint keycode,
                                 guint state) -> gboolean {
    return g_ibus->on_key(e, keyval, keycode, state);
  };
  engine->focus_in = [](IBusEngine *e) {
    g_ibus->on_focus_in(e);
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->focus_in(e);
  };
  engine->focus_out = [](IBusEngine *e) {
    g_ibus->on_focus_out(e);
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->focus_out(e);
  };
  engine->reset = [](IBusEngine *e) { g_ibus->on_reset(e); };
  engine->set_surrounding_text = [](IBusEngine *e, IBusText *text, guint cursor, guint anchor) {
    if (text && ibus_text_get_text(text)) {
      // Positions count characters; the text before the caret, or before a selection.
      std::u32string all = utf8::to_utf32(ibus_text_get_text(text));
      all.resize(std::min<std::size_t>(all.size(), std::min(cursor, anchor)));
      g_ibus->on_client_text(e, std::move(all));
    }
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->set_surrounding_text(e, text, cursor, anchor);
  };
  engine->set_cursor_location = [](IBusEngine *e, gint x, gint y, gint w, gint h) {
    g_ibus->on_cursor(e, x, y, w, h);
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->set_cursor_location(e, x, y, w, h);
  };
}

} // namespace

void IbusTyping::run() {
  pthread_setname_np(pthread_self(), "phonetic-ibus");
  g_main_context_push_thread_default(ctx_);
  ibus_init();
  g_ibus = this;
  (void)tovk_ibus_engine_get_type();
  watch_address();
  connect();
  // A daemon that starts with the session may answer a moment after the program.
  reconnect_soon();
  g_main_loop_run(loop_);
  g_main_context_pop_thread_default(ctx_);
}

// Starts reaching the daemon at the session's address: a connection, then the engine's
// registration, each bounded (kConnectStepMs). Asynchronous: jobs and keys keep being served.
void IbusTyping::connect() {
  if (connection_ || attempt_)
    return;
  const std::optional<std::string> address = daemon_address();
  if (!address) {
    attempt_done();
    return;
  }
  address_ = *address;
  attempt_ = g_cancellable_new();
  const std::uint64_t id = ++attempt_id_;
  arm_step_timer();
  struct Pending {
    IbusTyping *self;
    std::uint64_t id;
  };
  g_dbus_connection_new_for_address(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, attempt_,
      [](GObject *, GAsyncResult *result, gpointer data) {
        const Pending pending = *static_cast<Pending *>(data);
        delete static_cast<Pending *>(data);
        GError *error = nullptr;
        GDBusConnection *connection = g_dbus_connection_new_for_address_finish(result, &error);
        if (pending.id != pending.self->attempt_id_) {
          // Overtaken by a newer attempt.
          if (connection) {
            g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
            g_object_unref(connection);
          }
          if (error)
            g_error_free(error);
          return;
        }
        pending.self->on_connected(connection, error);
      },
      new Pending{this, id});
}

// Each step gets kConnectStepMs from its start; past it the step is cancelled.
void IbusTyping::arm_step_timer() {
  start_timer(attempt_timer_, kConnectStepMs, &IbusTyping::step_timed_out);
}

// A stopped daemon: the attempt is over here, whatever its answer does later.
void IbusTyping::step_timed_out() {
  TOVK_LOG_INFO(kTarget, "ibus: the daemon did not answer in time");
  disconnect();
  attempt_done();
}

void IbusTyping::end_attempt() {
  cancel_timer(attempt_timer_);
  if (attempt_) {
    g_cancellable_cancel(attempt_);
    g_object_unref(attempt_);
    attempt_ = nullptr;
  }
  ++attempt_id_; // answers still on their way belong to no attempt now
}

void IbusTyping::on_connected(GDBusConnection *connection, GError *error) {
  if (!connection) {
    TOVK_LOG_INFO(kTarget, "ibus: no daemon answers at its address: {}",
                  error ? error->message : "unknown error");
    if (error)
      g_error_free(error);
    end_attempt();
    attempt_done();
    return;
  }
  connection_ = connection;
  ++connection_id_;
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
  closed_handler_ = g_signal_connect(connection_, "closed", G_CALLBACK(on_closed), this);
  register_engine();
}

// The daemon calls back into this process's factory later, not for this call.
void IbusTyping::register_engine() {
  factory_ = ibus_factory_new(connection_);
  g_object_ref_sink(factory_);
  ibus_factory_add_engine(factory_, kEngineName, tovk_ibus_engine_get_type());
  IBusComponent *component = ibus_component_new("com.tovk.app.Typing", "Tovra Bangla typing", "1.0",
                                                "GPL-2.0-or-later", "Tovra", "", "", "tovra");
  g_object_ref_sink(component);
  IBusEngineDesc *desc = ibus_engine_desc_new(kEngineName, "Tovra Bangla", "Bangla from Roman keys",
                                              "bn", "GPL-2.0-or-later", "Tovra", "", "us");
  ibus_component_add_engine(component, desc);
  GVariant *serialized = ibus_serializable_serialize(IBUS_SERIALIZABLE(component));
  g_object_unref(component);
  arm_step_timer();
  struct Pending {
    IbusTyping *self;
    std::uint64_t id;
  };
  g_dbus_connection_call(
      connection_, kIbusService, kIbusPath, kIbusService, "RegisterComponent",
      g_variant_new("(v)", serialized), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, attempt_,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        const Pending pending = *static_cast<Pending *>(data);
        delete static_cast<Pending *>(data);
        GError *error = nullptr;
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply)
          g_variant_unref(reply);
        if (pending.id == pending.self->attempt_id_) {
          if (!reply)
            // Another framework's IBus front end (Fcitx5's) answers at the address but hosts
            // no engines: typing takes the other path there.
            TOVK_LOG_INFO(kTarget, "ibus: the daemon did not take the engine: {}",
                          error ? error->message : "unknown error");
          pending.self->on_registered(reply != nullptr);
        }
        if (error)
          g_error_free(error);
      },
      new Pending{this, attempt_id_});
}

void IbusTyping::on_registered(bool ok) {
  end_attempt();
  if (!ok) {
    disconnect();
    attempt_done();
    return;
  }
  engine_signal_ = g_dbus_connection_signal_subscribe(
      connection_, nullptr, kIbusService, "GlobalEngineChanged", kIbusPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &IbusTyping::on_global_engine, this, nullptr);
  registered_ = true;
  TOVK_LOG_INFO(kTarget, "ibus: the typing engine is registered");
  attempt_done();
  const auto action = source_.registered();
  read_sources([this, action](std::string current) {
    user_source_.seen(current);
    daemon_source_ = current;
    if (action == InputSourceOwner::Action::select) {
      user_source_.taking();
      make_global();
    } else if (source_.on()) {
      user_source_.taking(); // typing went on meanwhile, before the source was known
    } else if (user_source_.keeps_one()) {
      // An earlier run ended while typing held the daemon (a crash): a daemon left with no
      // source, or with this program's, gets the user's back; one the user has set since
      // keeps it.
      if (current.empty() || current == kEngineName) {
        daemon_source_ = kEngineName; // left holding it: give it back as from our engine
        give_back_source({});
      } else {
        user_source_.given_back();
      }
    }
    if (const auto back = back_handler())
      back();
  });
}

void IbusTyping::leave_daemon() {
  if (!connection_ || !registered_)
    return;
  std::string source = daemon_source_;
  if (source.empty() || source == kEngineName)
    source = user_source_.to_give_back(preload_);
  const std::string address = address_;
  const gchar *unique = g_dbus_connection_get_unique_name(connection_);
  const std::string name = unique ? unique : "";
  disconnect();
  GError *error = nullptr;
  GDBusConnection *plain = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!plain) {
    TOVK_LOG_WARN(kTarget, "ibus: could not select the input source before typing ({}): {}", source,
                  error ? error->message : "no daemon");
    if (error)
      g_error_free(error);
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + kGiveBackLimit;
  // The daemon drops the source once it has seen the engine's connection go.
  while (!name.empty() && std::chrono::steady_clock::now() < deadline) {
    GVariant *has = g_dbus_connection_call_sync(
        plain, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
    gboolean owned = FALSE;
    if (has) {
      g_variant_get(has, "(b)", &owned);
      g_variant_unref(has);
    }
    if (!has || !owned)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  GVariant *reply = g_dbus_connection_call_sync(
      plain, kIbusService, kIbusPath, kIbusService, "SetGlobalEngine",
      g_variant_new("(s)", source.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
  if (reply) {
    g_variant_unref(reply);
    user_source_.given_back();
    TOVK_LOG_INFO(kTarget, "ibus: the input source before typing is selected again");
  } else {
    TOVK_LOG_WARN(kTarget, "ibus: could not select the input source before typing ({})", source);
  }
  g_dbus_connection_close_sync(plain, nullptr, nullptr);
  g_object_unref(plain);
}

// Asks the daemon for its source (the name, "" for none) and the sources its settings list,
// then calls `then` on the engine's thread.
void IbusTyping::read_sources(std::function<void(std::string)> then) {
  if (!connection_) {
    then("");
    return;
  }
  struct Pending {
    IbusTyping *self;
    std::function<void(std::string)> then;
    std::uint64_t connection;
  };
  g_dbus_connection_call(
      connection_, kIbusService, kIbusPath, "org.freedesktop.DBus.Properties", "GetAll",
      g_variant_new("(s)", kIbusService), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
      kConnectStepMs, nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending *>(data));
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        std::string current;
        if (reply) {
          GVariant *properties = g_variant_get_child_value(reply, 0);
          if (GVariant *engine = g_variant_lookup_value(properties, "GlobalEngine", nullptr)) {
            GVariant *serialized = g_variant_get_variant(engine);
            IBusSerializable *desc = ibus_serializable_deserialize(serialized);
            if (desc && IBUS_IS_ENGINE_DESC(desc))
              current = ibus_engine_desc_get_name(IBUS_ENGINE_DESC(desc));
            if (desc)
              g_object_unref(desc);
            g_variant_unref(serialized);
            g_variant_unref(engine);
          }
          if (GVariant *preload =
                  g_variant_lookup_value(properties, "PreloadEngines", G_VARIANT_TYPE("as"))) {
            pending->self->preload_.clear();
            GVariantIter it;
            const gchar *name = nullptr;
            g_variant_iter_init(&it, preload);
            while (g_variant_iter_next(&it, "&s", &name))
              pending->self->preload_.emplace_back(name);
            g_variant_unref(preload);
          }
          g_variant_unref(properties);
          g_variant_unref(reply);
        }
        if (pending->connection == pending->self->connection_id_)
          pending->then(std::move(current));
      },
      new Pending{this, std::move(then), connection_id_});
}

// Selects the user's own source again where the daemon's is this program's engine, then
// calls `done` (on the engine's thread; also when there is nothing to do or no answer).
void IbusTyping::give_back_source(std::function<void()> done) {
  const bool ours = daemon_source_ == kEngineName;
  if (!connection_ || !ours) {
    if (!ours)
      user_source_.given_back(); // the user chose a source of their own meanwhile
    if (done)
      done();
    return;
  }
  const std::string name = user_source_.to_give_back(preload_);
  struct Pending {
    IbusTyping *self;
    std::function<void()> done;
    std::string name;
  };
  g_dbus_connection_call(
      connection_, kIbusService, kIbusPath, kIbusService, "SetGlobalEngine",
      g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
      static_cast<gint>(kGiveBackLimit.count()), nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending *>(data));
        GError *error = nullptr;
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply) {
          g_variant_unref(reply);
          pending->self->daemon_source_ = pending->name;
          pending->self->user_source_.given_back();
          TOVK_LOG_INFO(kTarget, "ibus: the input source before typing is selected again");
        } else {
          TOVK_LOG_WARN(kTarget, "ibus: could not select the input source before typing ({}): {}",
                        pending->name, error ? error->message : "no answer");
        }
        if (error)
          g_error_free(error);
        if (pending->done)
          pending->done();
      },
      new Pending{this, std::move(done), name});
}

// An attempt to reach the daemon has ended, either way.
void IbusTyping::attempt_done() {
  {
    std::lock_guard lock(state_mutex_);
    tried_ = true;
  }
  state_cv_.notify_all();
  if (!registered_ && reconnecting_)
    next_try_soon();
}

// The daemon went away: look for the next one for a while. Where its address file is
// watched, the file's change usually comes first; this covers a daemon restarted at a
// fixed address, and a file written before the daemon answers.
void IbusTyping::reconnect_soon() {
  if (registered_)
    return;
  reconnecting_ = true;
  reconnect_until_ = std::chrono::steady_clock::now() + kReconnectFor;
  if (!attempt_)
    next_try_soon();
}

void IbusTyping::next_try_soon() {
  if (reconnect_source_)
    return;
  if (std::chrono::steady_clock::now() >= reconnect_until_) {
    reconnecting_ = false;
    daemon_gone();
    return;
  }
  start_timer(reconnect_source_, kReconnectEveryMs, &IbusTyping::connect);
}

void IbusTyping::disconnect() {
  end_attempt();
  const bool was_registered = registered_.exchange(false);
  source_.lost();
  daemon_source_.clear();
  if (engine_signal_ && connection_)
    g_dbus_connection_signal_unsubscribe(connection_, engine_signal_);
  engine_signal_ = 0;
  current_ = nullptr;
  preedit_.clear();
  // The application lost the preedit with the daemon: the word starts afresh.
  if (was_registered)
    word_break();
  if (factory_) {
    ibus_object_destroy(IBUS_OBJECT(factory_));
    g_object_unref(factory_);
    factory_ = nullptr;
  }
  engines_.clear();
  if (connection_) {
    if (closed_handler_)
      g_signal_handler_disconnect(connection_, closed_handler_);
    closed_handler_ = 0;
    g_dbus_connection_close(connection_, nullptr, nullptr, nullptr);
    g_object_unref(connection_);
    connection_ = nullptr;
  }
}

// The daemon writes its address to this file when it starts: a restarted daemon gets the
// engine registered again.
void IbusTyping::watch_address() {
  if (g_getenv("IBUS_ADDRESS"))
    return; // a fixed address: nothing to watch
  GFile *file = g_file_new_for_path(ibus_get_socket_path());
  monitor_ = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (!monitor_)
    return;
  g_signal_connect(
      monitor_, "changed",
      G_CALLBACK(+[](GFileMonitor *, GFile *, GFile *, GFileMonitorEvent event, gpointer data) {
        if (event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT &&
            event != G_FILE_MONITOR_EVENT_CREATED)
          return;
        auto *self = static_cast<IbusTyping *>(data);
        // The same daemon rewriting its file keeps the engine it has.
        const std::optional<std::string> address = daemon_address();
        if ((self->connection_ || self->attempt_) && address && self->address_ == *address)
          return;
        self->disconnect();
        self->connect();
        self->reconnect_soon();
      }),
      this);
}

void IbusTyping::daemon_gone() {
  TOVK_LOG_INFO(kTarget, "ibus: no daemon to type through");
  if (source_.on())
    typing_let_go();
}

// Asynchronous: the daemon creates the engine by calling this process's factory, which a
// blocking call would keep from answering.
void IbusTyping::make_global() {
  if (!connection_)
    return;
  g_dbus_connection_call(
      connection_, kIbusService, kIbusPath, kIbusService, "SetGlobalEngine",
      g_variant_new("(s)", kEngineName), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        GError *error = nullptr;
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        // The daemon says nothing when the engine was its source already: its answer is the
        // sign that a later change of source is the user's.
        if (reply) {
          g_variant_unref(reply);
          auto *self = static_cast<IbusTyping *>(data);
          self->source_.selected();
          self->daemon_source_ = kEngineName;
          // Typing went off while the daemon was switching to the engine.
          if (!self->source_.on())
            self->give_back_source({});
        }
        if (error) {
          TOVK_LOG_WARN(kTarget, "ibus: could not select the engine: {}", error->message);
          g_error_free(error);
        }
      },
      this);
}

namespace {

class IbusTypingHook final : public TypingHook {
public:
  explicit IbusTypingHook(IbusTyping &ibus) : ibus_(ibus) {}
  ~IbusTypingHook() override { ibus_.detach(); }
  bool passes_in_order() const override { return true; }

private:
  IbusTyping &ibus_;
};

// Each batch runs on the engine's thread before the relay goes on, so that once the relay
// has handled everything the application has all of it ahead of any key passed later.
class IbusInjector final : public KeystrokeInjector {
public:
  explicit IbusInjector(IbusTyping &ibus) : ibus_(ibus) {}
  ~IbusInjector() override {
    // Typing stopped during a word: the word stays as typed.
    ibus_.call([&ibus = ibus_] { ibus.commit_preedit(); });
  }

  void inject(std::size_t backspaces, std::u32string_view text, bool enter) override {
    ibus_.call([&ibus = ibus_, backspaces, text = std::u32string(text), enter] {
      if (backspaces > 0 || !text.empty())
        ibus.edit_preedit(backspaces, text);
      if (enter) {
        ibus.commit_preedit();
        ibus.pass_return();
      }
    });
  }

  void end_word() override {
    ibus_.call([&ibus = ibus_] { ibus.end_word(); });
  }

  void pass_key(std::uint32_t native) override {
    ibus_.call([&ibus = ibus_, native] { ibus.pass_kept(native); });
  }

private:
  IbusTyping &ibus_;
};

} // namespace

IbusTyping &ibus_typing() {
  // Lives for the whole process, like the engine it serves; leaves the daemon as the
  // program ends, with the user's input source selected.
  static auto *ibus = [] {
    auto *made = new IbusTyping();
    std::atexit([] { ibus_typing().end(); });
    return made;
  }();
  return *ibus;
}

void ibus_mend_input_source() {
  std::error_code ignored;
  if (auto dir = paths::app_local_data_dir();
      dir && std::filesystem::exists(*dir / kUserSourceFile, ignored))
    (void)ibus_typing(); // registers, and gives the source back once registered
}

bool ibus_available(IbusTyping &ibus) {
  return ibus.available();
}

TypingHookFactory ibus_typing_hook_factory(IbusTyping &ibus) {
  return
      [&ibus](
          TypingHookHandlers handlers) -> std::expected<std::unique_ptr<TypingHook>, std::string> {
        ibus.attach(std::move(handlers));
        return std::make_unique<IbusTypingHook>(ibus);
      };
}

KeystrokeInjectorFactory ibus_injector_factory(IbusTyping &ibus) {
  return [&ibus]() -> std::expected<std::unique_ptr<KeystrokeInjector>, std::string> {
    return std::make_unique<IbusInjector>(ibus);
  };
}

std::optional<CaretRect> ibus_caret(IbusTyping &ibus) {
  return ibus.caret();
}

void ibus_on_registered(IbusTyping &ibus, std::function<void()> fn) {
  ibus.on_back(std::move(fn));
}

} // namespace tovk::host::linux_host
