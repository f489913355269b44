// The engine's key decisions and the word being typed. The daemon's connection
// (ibus_daemon), its input source (ibus_sources), the commits in flight (ibus_commits) and
// the engine's thread (ibus_loop) are apart; the word has one owner here (PendingWord), on
// the engine's thread.
//
// How text reaches the application: the word in progress is the engine's preedit, and the
// engine commits it itself, once, whatever ends it (see PendingWord); a word ends by one
// commit, with the space that ended it; a key kept back behind owed text is forwarded
// through the engine, on the same stream as the commits. Never "commit, then let the
// application handle the key": X terminals, through IBus's XIM bridge, would get the key
// before the text. A client that waits for each answer (GTK 4) is the exception: it drops
// forwarded keys, so its keys are answered "not handled". Either way, the text that follows
// a key handed back waits until the client's text shows the key has taken effect.
#include "host/linux/ibus_engine.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <ibus.h>

#include "base/utf8.h"
#include "host/linux/ibus_commits.h"
#include "host/linux/ibus_daemon.h"
#include "host/linux/ibus_engine_type.h"
#include "host/linux/ibus_keys.h"
#include "host/linux/ibus_loop.h"
#include "host/linux/ibus_sources.h"
#include "host/pending_word.h"
#include "support/log.h"

namespace tovk::host::linux_host {

namespace {

constexpr std::string_view kTarget = "tovk_lib::host::ibus";
// How long typing off waits for the daemon to take the user's own input source back (and
// for a word in doubt to be settled before).
constexpr auto kGiveBackLimit = std::chrono::milliseconds(2500);
// Keys kept back for the relay, by token; more than this many in flight is past any queue.
constexpr std::size_t kKeyRing = 1024;
// How long a client is given to report its text when a word is in doubt; past it, the word
// is committed.
constexpr guint kDoubtMs = 200;
// A word whose client lost the focus waits this long for the next focus's text.
constexpr guint kFocusDoubtMs = 1000;

struct KeptKey {
  std::uint32_t token = 0;
  guint keyval = 0;
  guint keycode = 0;
  guint state = 0;
};

} // namespace

class IbusTyping final : public IbusEngineEvents {
public:
  IbusTyping()
      : daemon_(loop_, {[this] { on_registered(); },
                        [this](bool was_registered) { on_losing(was_registered); },
                        [this] {
                          if (sources_.on())
                            typing_let_go();
                        },
                        [this](const std::string &name) { sources_.changed(name); }}),
        sources_(daemon_, [this] { typing_let_go(); }),
        commits_(loop_, [this](const std::u32string &text) { send_text(text); }) {
    loop_.start([this] {
      ibus_init();
      daemon_.start(ibus_engine_type(*this));
    });
  }

  bool available() { return daemon_.available(); }

  // Runs `fn` on the engine's thread and waits for it (bounded); see IbusLoop::call.
  bool call(std::function<void()> fn) { return loop_.call(std::move(fn)); }

  // ---- The hook's side: any thread ----

  void attach(TypingHookHandlers handlers) {
    {
      std::lock_guard lock(handlers_mutex_);
      handlers_ = std::make_shared<TypingHookHandlers>(std::move(handlers));
    }
    call([this] { sources_.typing_on(); });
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
    const bool here = loop_.on_thread();
    call([this, given] {
      sources_.typing_off();
      // A word in doubt goes to its client while the engine still serves it.
      after_doubt([this, given] { sources_.give_back([given] { given->set_value(); }); });
    });
    if (!here)
      done.wait_for(kGiveBackLimit);
  }

  // The program is ending: the engine leaves the daemon, and the user's source is selected
  // again. Bounded; any thread but the engine's.
  void end() {
    call([this] { sources_.leave(); });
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
    word_.edit(erase, text, client_full_);
    word_client_ = focus_client_;
    show_preedit();
  }

  // Hands the word to the application, with `tail` after it in the same text.
  void commit_preedit(std::u32string_view tail = {}) {
    if (word_.empty() && tail.empty())
      return;
    const bool shown = !word_.empty() && !waits(current_);
    const bool had_word = !word_.empty();
    std::u32string text = word_.take() + std::u32string(tail);
    if (!current_)
      return;
    if (shown)
      ibus_engine_update_preedit_text_with_mode(current_, ibus_text_new_from_static_string(""), 0,
                                                FALSE, IBUS_ENGINE_PREEDIT_CLEAR);
    if (had_word)
      word_.went_out(text);
    commits_.commit(std::move(text));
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
    commits_.handed_back(keyval, state);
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

  // ---- Engine callbacks: engine thread ----

  gboolean on_key(IBusEngine *engine, guint keyval, guint keycode, guint state) override {
    TOVK_LOG_TRACE(kTarget, "ibus: key {:#x} state {:#x} caps {:#x}", keyval, state,
                   engine->client_capabilities);
    current_ = engine;
    if (state & IBUS_RELEASE_MASK)
      return FALSE;
    const std::shared_ptr<TypingHookHandlers> handlers = current_handlers();
    if (is_modifier(keyval)) {
      // Alt+Tab or a shortcut may take the focus away before the engine hears of it: the
      // word ends as the key goes down, while its client still has the focus.
      if (handlers && starts_shortcut(keyval))
        end_word_here(*handlers);
      return FALSE;
    }
    if (!handlers || !handlers->on_key)
      return FALSE; // typing is off: every key passes untouched
    lost_word_to_unnamed();
    // The client's text is still to tell whether it kept the word in doubt: the key's text
    // waits behind the word.
    if (word_.in_doubt() && doubt_timer_ != 0 && !commits_held_) {
      commits_held_ = true;
      commits_.hold();
    }
    HookKeyPress press = press_of(keyval, state);
    std::uint32_t token = ++next_token_;
    if (token == 0)
      token = ++next_token_;
    kept_[token % kKeyRing] = KeptKey{token, keyval, keycode, state};
    commits_.key_came();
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
        commits_.handed_back(keyval, state);
        return FALSE;
      }
      pass_kept(token);
    }
    if (held_passes_ && holds) {
      commits_.handed_back(keyval, state);
      return FALSE;
    }
    return TRUE;
  }

  void on_client_text(IBusEngine *engine, std::u32string before, std::u32string all) override {
    TOVK_LOG_DEBUG(kTarget, "ibus: the client's text: {} characters, {} before the caret{}",
                   all.size(), before.size(), word_.in_doubt() ? " (a word in doubt)" : "");
    last_report_ = {engine, all};
    if (engine != current_)
      return;
    reporting_.insert(focus_client_);
    commits_.client_reports(true);
    client_full_ = all;
    word_.client_text(all);
    word_.confirm(all);
    // A word lost with the daemon is for its own kind of client (an unnamed one reporting
    // text is an application).
    const bool other =
        lost_with_daemon_ && !focus_client_.empty() && !takes_lost_word(focus_client_);
    if (word_.in_doubt() && !other) {
      loop_.cancel_timer(doubt_timer_);
      if (std::u32string text = word_.resolve(all); !text.empty())
        commit_settled(std::move(text));
      doubt_settled();
    } else if (after_doubt_ && !word_.in_doubt() && !word_.unconfirmed()) {
      loop_.cancel_timer(doubt_timer_);
      doubt_settled(); // typing off waited for the commit to show
    }
    commits_.client_text(std::move(before));
  }

  void on_focus_in(IBusEngine *engine, const std::string &client) override {
    TOVK_LOG_DEBUG(kTarget, "ibus: focus in {} ({}), caps {:#x}; word {}, in doubt {}, lost {}",
                   client, static_cast<void *>(engine), engine->client_capabilities,
                   word_.text().size(), word_.in_doubt(), lost_with_daemon_);
    focus_client_ = client;
    if (!client.empty())
      clients_named_ = true;
    // Its text tells when a key handed back has taken effect.
    if (engine->client_capabilities & IBUS_CAP_SURROUNDING_TEXT)
      ibus_engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
    if (current_ != engine) {
      commits_.focus_changed();
      client_full_.reset();
      // A word shown in another client stays with it.
      if (!word_.empty())
        (void)word_.take();
      current_ = engine;
      word_break();
    }
    commits_.client_reports(reporting_.contains(client));
    // A word lost with the daemon goes to the first client of the next daemon that is of
    // the kind it was typed in (never to the daemon's stand-in while no application has the
    // focus, nor to another application); one whose client lost the focus is settled with
    // the text of the client that has it now.
    if (lost_with_daemon_) {
      // Its text tells whether it kept the word as its connection broke (Qt commits its
      // preedit then, GTK drops it).
      if (takes_lost_word(client)) {
        lost_with_daemon_ = false;
        doubt_word();
      }
    } else if (word_.in_doubt())
      doubt_word();
  }

  // The daemon has taken the engine from the client already, and the client keeps or drops
  // the word it showed: which, the next client's text tells (GTK 4 gives up the focus while
  // a shortcut's key is held, and gets it back).
  void on_focus_out(IBusEngine *engine) override {
    TOVK_LOG_DEBUG(kTarget, "ibus: focus out; word {}", word_.text().size());
    if (current_ == engine) {
      commits_.focus_changed();
      client_full_.reset();
      word_.doubt(true);
      word_break();
    }
  }

  // A click, a caret moved by the application: the word ends as shown. A client that shows
  // no preedit gets it committed; one that does may have taken it in itself (Qt commits its
  // preedit as it resets, GTK drops it): its text tells. With no word shown there is nothing
  // to hand over, and a word whose first letters are still on their way goes on.
  //
  // A key handed back to a GTK 3 client goes through its event queue and may come out after
  // the next word's preedit was shown; the text view then resets the input method for that
  // key and the client drops the preedit. That reset is the key's, not the user's: the
  // preedit is shown again and the word goes on.
  void on_reset(IBusEngine *engine) override {
    TOVK_LOG_DEBUG(kTarget, "ibus: reset; word {}, the client's text known {}", word_.text().size(),
                   client_full_.has_value());
    if (current_ != engine)
      return;
    lost_word_to_unnamed();
    // Text views ask for a reset as they apply Enter, Backspace or a caret move.
    commits_.release();
    const bool keys_reset = commits_.reset_is_keys();
    if (word_.empty())
      return;
    if (keys_reset) {
      show_preedit();
      return;
    }
    if (waits(current_)) {
      commit_preedit();
    } else if (!client_full_) {
      // A client that reports no text (Qt, until it has committed) commits its preedit
      // itself as it resets.
      (void)word_.take();
    } else {
      word_.doubt();
      if (word_.kept_in(*client_full_))
        (void)word_.resolve(*client_full_); // it reported the word taken in as it reset
      else
        doubt_word();
    }
    word_break();
  }

  // The daemon gives a new engine's first client the focus before it tells what the client
  // can: its text is asked for here, or that client would report none until its next focus.
  void on_capabilities(IBusEngine *engine) override {
    if (engine == current_ && reports_text(engine))
      ibus_engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
  }

  void on_cursor(IBusEngine *engine, gint x, gint y, gint w, gint h) override {
    if (engine != current_ && current_)
      return;
    std::lock_guard lock(caret_mutex_);
    caret_ = CaretRect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                       static_cast<double>(h)};
  }

  void on_engine_gone(IBusEngine *engine) override {
    TOVK_LOG_DEBUG(kTarget, "ibus: an engine is gone{}",
                   current_ == engine ? " (the one in focus)" : "");
    if (last_report_.engine == engine)
      last_report_ = {};
    // The daemon destroys its engines as it exits, before its connection closes: the word
    // stays for the next daemon (see on_losing). Another input source chosen instead ends
    // typing, which finds no client to give the word to.
    if (current_ == engine) {
      current_ = nullptr;
      commits_.release(); // nobody to give it to
    }
  }

private:
  // ---- The daemon's side: engine thread ----

  void on_registered() {
    sources_.registered([this] {
      if (const auto back = back_handler())
        back();
    });
  }

  // The client may have dropped the word with the daemon, or kept it: it goes to the next
  // daemon's first client.
  void on_losing(bool was_registered) {
    TOVK_LOG_DEBUG(kTarget, "ibus: the daemon is lost with a word of {} characters shown",
                   word_.text().size());
    sources_.lost();
    current_ = nullptr;
    reporting_.erase(""); // the next daemon's first client is unnamed too, and may be another
    loop_.cancel_timer(doubt_timer_);
    word_.lost_with_daemon();
    lost_with_daemon_ = word_.in_doubt();
    TOVK_LOG_DEBUG(kTarget, "ibus: a word in doubt {}, typed in {}", lost_with_daemon_,
                   word_client_);
    if (!lost_with_daemon_)
      lost_client_.clear();
    else if (!word_client_.empty())
      lost_client_ = word_client_;
    if (was_registered)
      word_break();
  }

  // ---- The word ----

  void send_text(const std::u32string &text) {
    if (!current_)
      return;
    const std::string utf8 = utf8::to_utf8(text);
    TOVK_LOG_DEBUG(kTarget, "ibus: commit of {} characters", text.size());
    ibus_engine_commit_text(current_, ibus_text_new_from_string(utf8.c_str()));
  }

  // The word ends where it stands, before a key that may take the focus away: what the relay
  // owes of it is worked off here, and the word goes to the application while it still has
  // the focus.
  void end_word_here(const TypingHookHandlers &handlers) {
    if (word_.empty() && !(handlers.owed && handlers.owed()))
      return;
    word_break();
    hold_for_relay(handlers);
    if (!waits(current_)) {
      commit_preedit();
      return;
    }
    // A client that waits for the answer takes the text after it.
    loop_.start_timer(commit_soon_timer_, 0, [this] { commit_preedit(); });
  }

  // The word is in doubt: the client's text tells whether it took the word in itself. One
  // that reports no text gets it committed.
  void doubt_word() {
    // A client that has not told what it can yet may still report its text.
    const guint caps = current_ ? current_->client_capabilities : 0;
    if (!current_ || (caps != 0 && !(caps & IBUS_CAP_SURROUNDING_TEXT))) {
      give_up_doubt();
      return;
    }
    if (caps & IBUS_CAP_SURROUNDING_TEXT)
      ibus_engine_get_surrounding_text(current_, nullptr, nullptr, nullptr);
    // The daemon's stand-in reports nothing: the application's focus is waited for.
    const bool away = (word_.focus_left() && !back_with_word()) || focus_client_ == "fake";
    loop_.start_timer(doubt_timer_, away ? kFocusDoubtMs : kDoubtMs, [this] { give_up_doubt(); });
  }

  // Whether the client now in focus (of kind `client`) is where the word lost with the
  // daemon goes.
  bool takes_lost_word(const std::string &client) const {
    return lost_word_goes_to(lost_client_, client, clients_named_);
  }

  // The engine was handed to the client in focus without its name (a new daemon's first
  // focus: its own stand-in, or an application focused before the engine came): a key, a
  // reset or its text shows it is an application, and the word lost with the daemon goes
  // to it.
  void lost_word_to_unnamed() {
    if (lost_with_daemon_ && focus_client_.empty() && word_.in_doubt()) {
      lost_with_daemon_ = false;
      give_up_doubt();
    }
  }

  // The focus is back on the kind of client the word was typed in, which reports its text.
  bool back_with_word() const {
    return reports_text(current_) && !focus_client_.empty() && focus_client_ != "fake" &&
           focus_client_ == word_client_;
  }

  void give_up_doubt() {
    TOVK_LOG_DEBUG(kTarget, "ibus: no text came for the word in doubt");
    loop_.cancel_timer(doubt_timer_);
    // The daemon passes a client's text on only where it differs from the last it passed to
    // this engine: none came, so the client the focus came back to holds that text still.
    std::optional<std::u32string> unchanged;
    if (back_with_word() && last_report_.engine == current_)
      unchanged = last_report_.text;
    std::u32string text = word_.give_up(unchanged);
    if (!text.empty() && current_)
      commit_settled(std::move(text));
    doubt_settled();
  }

  // Runs `fn` once no word is in doubt (at once, or when it is settled). The typing
  // shortcut's grab takes the focus for a moment, and the word committed as typing goes off
  // can reach the daemon after the focus left: it waits until the client's text shows it, or
  // the focus out puts it in doubt.
  void after_doubt(std::function<void()> fn) {
    TOVK_LOG_DEBUG(kTarget, "ibus: typing off; a word in doubt {}, a commit not shown yet {}",
                   word_.in_doubt(), word_.unconfirmed());
    if (!word_.in_doubt() && !(word_.unconfirmed() && reports_text(current_))) {
      word_.forget_sent();
      fn();
      return;
    }
    after_doubt_ = std::move(fn);
    if (word_.in_doubt()) {
      word_.focus_back();
      doubt_word();
      return;
    }
    ibus_engine_get_surrounding_text(current_, nullptr, nullptr, nullptr);
    loop_.start_timer(doubt_timer_, kFocusDoubtMs, [this] {
      word_.forget_sent();
      doubt_settled();
    });
  }

  static bool reports_text(IBusEngine *engine) {
    return engine && (engine->client_capabilities & IBUS_CAP_SURROUNDING_TEXT) != 0;
  }

  // The word in doubt goes to the client, ahead of the text of keys typed while it was.
  void commit_settled(std::u32string text) {
    if (commits_held_)
      commits_.commit_ahead(std::move(text));
    else
      commits_.commit(std::move(text));
  }

  void doubt_settled() {
    lost_with_daemon_ = false;
    if (std::exchange(commits_held_, false))
      commits_.release();
    if (auto fn = std::exchange(after_doubt_, nullptr))
      fn();
  }

  // Runs the relay's jobs here until it owes nothing (bounded: the engine answers the
  // relay within 200 ms).
  void hold_for_relay(const TypingHookHandlers &handlers) {
    if (!handlers.owed)
      return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (handlers.owed() && std::chrono::steady_clock::now() < deadline) {
      loop_.drain_jobs();
      loop_.wait_for_job(std::chrono::milliseconds(1));
    }
    loop_.drain_jobs();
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
    const std::string text = utf8::to_utf8(word_.text());
    TOVK_LOG_TRACE(kTarget, "ibus: preedit of {} characters", word_.text().size());
    IBusText *t = ibus_text_new_from_string(text.c_str());
    const guint n = static_cast<guint>(word_.text().size());
    if (n > 0)
      ibus_text_append_attribute(t, IBUS_ATTR_TYPE_UNDERLINE, IBUS_ATTR_UNDERLINE_SINGLE, 0, n);
    // Cleared, never committed, by the daemon and the client: the engine commits the word
    // itself, once (the daemon committing a preedit at a reset besides a client that
    // commits its own, as Qt does, writes it twice).
    ibus_engine_update_preedit_text_with_mode(current_, t, n, n > 0 ? TRUE : FALSE,
                                              IBUS_ENGINE_PREEDIT_CLEAR);
  }

  // ---- The hook ----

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

  IbusLoop loop_;
  IbusDaemon daemon_;
  IbusSources sources_;
  IbusCommits commits_;

  std::mutex handlers_mutex_;
  std::shared_ptr<TypingHookHandlers> handlers_;
  std::mutex caret_mutex_;
  std::optional<CaretRect> caret_;
  std::mutex back_mutex_;
  std::function<void()> back_;

  // Engine thread only.
  IBusEngine *current_ = nullptr;
  PendingWord word_;
  std::optional<std::u32string> client_full_; // the client's text as last reported
  struct {
    IBusEngine *engine = nullptr;
    std::u32string text;
  } last_report_; // the last text the daemon passed to an engine, whatever its focus
  guint doubt_timer_ = 0;
  guint commit_soon_timer_ = 0;
  bool lost_with_daemon_ = false;     // the word in doubt went with the daemon
  std::string focus_client_;          // the kind of client in focus, as the daemon told
  std::set<std::string> reporting_;   // the kinds of client that reported their text
  bool clients_named_ = false;        // the daemon tells the kind of client it focuses
  bool commits_held_ = false;         // behind the word in doubt
  std::string word_client_;           // the kind of client the word was typed in
  std::string lost_client_;           // the same for the word lost with the daemon
  std::function<void()> after_doubt_; // waits for the word in doubt to be settled
  std::uint32_t next_token_ = 0;
  std::uint32_t held_token_ = 0;      // the key of a waiting client, held for the relay
  bool held_passes_ = false;          // the relay passed that key
  std::uint32_t delimiter_token_ = 0; // the printable key that ended the word, on its way
  std::array<KeptKey, kKeyRing> kept_{};
};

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
  if (IbusSources::left_by_earlier_run())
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
