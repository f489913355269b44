// The input method engine Fcitx5 loads for the program: it hands each key press to the
// running program over a socket only this user can reach, and shows or commits what the
// program answers. The word in progress lives here, as the application's preedit, so that
// whatever ends it (a focus change, a click, the program going away) the word the user saw
// is kept exactly once. Runs on Fcitx5's own thread; built without the program's libraries.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcitx-utils/event.h>
#include <fcitx-utils/key.h>
#include <fcitx-utils/log.h>
#include <fcitx-utils/utf8.h>
#include <fcitx/addonfactory.h>
#include <fcitx/addoninstance.h>
#include <fcitx/addonmanager.h>
#include <fcitx/inputcontext.h>
#include <fcitx/inputmethodengine.h>
#include <fcitx/inputpanel.h>
#include <fcitx/instance.h>
#include <fcitx/text.h>
#include <fcitx/userinterface.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "host/engine_wire.h"
#include "host/held_output.h"
#include "host/linux/send_whole.h"

namespace {

namespace wire = tovk::host::wire;
using tovk::host::KeyEdit;

// `fcitx5 --verbose=tovra=5` shows how each word ends and what each client can do.
FCITX_DEFINE_LOG_CATEGORY(tovra_log, "tovra");
#define TOVRA_DEBUG() FCITX_LOGC(tovra_log, Debug)

constexpr const char *kName = "tovra";
// How long a key waits for the program's answer; past it the program counts as late and
// the key goes to the application as typed.
constexpr int kAnswerMs = 600;
constexpr std::size_t kKeyRing = 256;
// How long text waits behind a Return in a client that shows it only by its caret: a Return
// that moves no caret (a one-line field) changed nothing the next word could land before.
constexpr std::uint64_t kCaretWaitUs = 1'000'000;

std::string socket_path() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime)
    return {};
  return std::string(runtime) + "/com.tovk.app/fcitx5-typing";
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text)
    out += fcitx::utf8::UCS4ToUTF8(c);
  return out;
}

// The stream's texts are checked UTF-8.
std::u32string to_utf32(std::string_view text) {
  std::u32string out;
  for (const auto c : fcitx::utf8::MakeUTF8CharRange(text))
    out.push_back(c);
  return out;
}

// What a key does to the text before the caret in a text field, where it surely leaves a
// sign there once it takes effect (given what the client last reported).
KeyEdit key_edit(const fcitx::Key &key) {
  const fcitx::KeyStates states = key.states();
  if (states.testAny(fcitx::KeyStates{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt,
                                      fcitx::KeyState::Super, fcitx::KeyState::Super2,
                                      fcitx::KeyState::Hyper, fcitx::KeyState::Meta}))
    return KeyEdit::Other;
  switch (key.sym()) {
  case FcitxKey_Return:
  case FcitxKey_KP_Enter:
  case FcitxKey_ISO_Enter:
    // Shift+Return may send a form or break the line without a new paragraph.
    return states.test(fcitx::KeyState::Shift) ? KeyEdit::Other : KeyEdit::NewLine;
  case FcitxKey_BackSpace:
    return KeyEdit::EraseBack;
  case FcitxKey_Left:
  case FcitxKey_KP_Left:
    return KeyEdit::MoveBack;
  default:
    return KeyEdit::Other;
  }
}

// A client that puts a key handed back to it at the back of its event queue while it
// applies text at once, and asks for a key let through after a commit to be forwarded
// behind it (Qt, the browser).
bool requeues(fcitx::InputContext *ic) {
  return ic->capabilityFlags().test(fcitx::CapabilityFlag::KeyEventOrderFix);
}

bool user_key(fcitx::InputMethodSwitchedReason reason) {
  using R = fcitx::InputMethodSwitchedReason;
  return reason == R::Trigger || reason == R::Deactivate || reason == R::AltTrigger ||
         reason == R::Activate || reason == R::Enumerate || reason == R::GroupChange;
}

class TovraEngine final : public fcitx::InputMethodEngineV2 {
public:
  explicit TovraEngine(fcitx::Instance *instance) : instance_(instance) {
    watchers_.emplace_back(instance_->watchEvent(
        fcitx::EventType::InputContextFocusIn, fcitx::EventWatcherPhase::PostInputMethod,
        [this](fcitx::Event &event) {
          on_focus_in(static_cast<fcitx::InputContextEvent &>(event).inputContext());
        }));
    watchers_.emplace_back(instance_->watchEvent(
        fcitx::EventType::InputContextSurroundingTextUpdated,
        fcitx::EventWatcherPhase::PostInputMethod, [this](fcitx::Event &event) {
          on_client_text(static_cast<fcitx::InputContextEvent &>(event).inputContext());
        }));
    watchers_.emplace_back(instance_->watchEvent(
        fcitx::EventType::InputContextCursorRectChanged, fcitx::EventWatcherPhase::PostInputMethod,
        [this](fcitx::Event &event) {
          on_caret(static_cast<fcitx::InputContextEvent &>(event).inputContext());
        }));
    caret_bound_ = instance_->eventLoop().addTimeEvent(
        CLOCK_MONOTONIC, fcitx::now(CLOCK_MONOTONIC), 0,
        [this](fcitx::EventSourceTime *, std::uint64_t) {
          if (held_.caret_wait() == bounded_wait_) {
            TOVRA_DEBUG() << "no caret moved behind the key: the text waiting goes out";
            held_.give_up();
            bound_caret_wait();
          }
          return true;
        });
    caret_bound_->setEnabled(false);
    connect_program();
  }
  ~TovraEngine() override {
    held_.forget();
    disconnect();
  }

  void keyEvent(const fcitx::InputMethodEntry &, fcitx::KeyEvent &event) override {
    const fcitx::Key key = event.rawKey();
    if (event.isRelease() || key.isModifier())
      return;
    if (fd_ < 0)
      connect_program();
    fcitx::InputContext *ic = event.inputContext();
    if (fd_ < 0 || !on_) {
      let_through(event, key);
      return;
    }
    follow(ic);
    std::uint32_t token = ++next_token_;
    if (token == 0)
      token = ++next_token_;
    wire::Key k;
    k.token = token;
    k.sym = static_cast<std::uint32_t>(key.sym());
    k.code = static_cast<std::uint32_t>(key.code());
    k.states = static_cast<std::uint32_t>(key.states());
    k.unicode = character_of(key);
    k.caret = caret_of(ic);
    kept_[token % kKeyRing] = Kept{token, key, k.unicode};
    if (!send(k)) {
      let_through(event, key);
      return;
    }
    // Answers and the word's edits come in order on one stream: whatever the program did
    // before answering is shown before the key's own fate.
    const auto verdict = wait_verdict(token);
    if (!verdict) {
      TOVRA_DEBUG() << "the program did not answer a key in time";
      // Late or gone: the word stays as shown and the key goes as typed; the program starts
      // the next word afresh.
      word_break();
      let_through(event, key);
      return;
    }
    if (verdict->swallow) {
      event.filterAndAccept();
      return;
    }
    // The word goes in before the key; a character goes with it as one text.
    if (k.unicode) {
      commit_word(fcitx::utf8::UCS4ToUTF8(k.unicode));
      event.filterAndAccept();
      return;
    }
    commit_word({});
    let_through(event, key);
  }

  // A focus out, a click or a caret the application moved, the input method switched: the
  // word shown is kept, once. A client that commits its preedit itself (Qt's and newer GTK
  // modules: ClientUnfocusCommit) has done so before it reports a focus out or a reset, to
  // the widget that showed it; a commit from here would come after its focus moved (Qt
  // hands it to the widget focused then, or drops it). Any other client, and any other end,
  // gets the word committed here. (Fcitx5 would commit a client's preedit at a focus out
  // itself, and again at the next one while the panel still held it: for those the preedit
  // is marked as not for it to commit.)
  void reset(const fcitx::InputMethodEntry &, fcitx::InputContextEvent &event) override {
    fcitx::InputContext *ic = event.inputContext();
    if (ic != current())
      return;
    // What waits behind a key goes to the client now, ahead of the word.
    held_.forget();
    const bool client_kept = (event.type() == fcitx::EventType::InputContextFocusOut ||
                              event.type() == fcitx::EventType::InputContextReset) &&
                             client_commits(ic);
    TOVRA_DEBUG() << "reset " << static_cast<int>(event.type()) << " of " << ic->program()
                  << (preedit_.empty() ? ""
                      : client_kept    ? ": the client kept the word"
                                       : ": the word is committed");
    if (client_kept && !preedit_.empty())
      drop_word();
    else
      word_break();
  }

  void deactivate(const fcitx::InputMethodEntry &entry, fcitx::InputContextEvent &event) override {
    if (event.type() == fcitx::EventType::InputContextSwitchInputMethod) {
      auto &switched = static_cast<fcitx::InputContextSwitchInputMethodEvent &>(event);
      if (on_ && user_key(switched.reason()) && fd_ >= 0) {
        on_ = false;
        send(wire::SwitchedAway{});
      }
    }
    reset(entry, event);
  }

private:
  struct Kept {
    std::uint32_t token = 0;
    fcitx::Key key = fcitx::Key();
    std::uint32_t unicode = 0;
  };

  static std::uint32_t character_of(const fcitx::Key &key) {
    if (key.states().testAny(fcitx::KeyStates{fcitx::KeyState::Ctrl, fcitx::KeyState::Alt,
                                              fcitx::KeyState::Super, fcitx::KeyState::Hyper}))
      return 0;
    const std::uint32_t c = fcitx::Key::keySymToUnicode(key.sym());
    if (c < 0x20 || c == 0x7f)
      return 0;
    return c;
  }

  static wire::Rect caret_of(fcitx::InputContext *ic) {
    const fcitx::Rect &r = ic->cursorRect();
    return wire::Rect{r.left(), r.top(), r.width(), r.height()};
  }

  fcitx::InputContext *current() const { return ic_.get(); }

  // The word belongs to the context keys last came from.
  void follow(fcitx::InputContext *ic) {
    if (ic == current())
      return;
    held_.forget();
    if (!preedit_.empty())
      word_break();
    ic_ = ic->watch();
    held_.caret(caret_place(ic));
  }

  // An empty rectangle: the client has not said where its caret is.
  static std::optional<tovk::host::CaretPlace> caret_place(fcitx::InputContext *ic) {
    const fcitx::Rect &r = ic->cursorRect();
    if (r.width() == 0 && r.height() == 0 && r.left() == 0 && r.top() == 0)
      return std::nullopt;
    return tovk::host::CaretPlace{r.left(), r.top()};
  }

  void on_caret(fcitx::InputContext *ic) {
    if (ic != current())
      return;
    const bool was_holding = held_.holding();
    held_.caret(caret_place(ic));
    if (was_holding && !held_.holding())
      TOVRA_DEBUG() << ic->program()
                    << " moved its caret behind the key: the text waiting goes out";
    bound_caret_wait();
  }

  // A wait seen only through the caret ends by the clock if no caret moves.
  void bound_caret_wait() {
    const unsigned wait = held_.caret_wait();
    if (wait == 0 || wait == bounded_wait_)
      return;
    bounded_wait_ = wait;
    caret_bound_->setTime(fcitx::now(CLOCK_MONOTONIC) + kCaretWaitUs);
    caret_bound_->setOneShot();
  }

  // The key goes to the application as typed. A client that puts it in its queue gets it
  // forwarded (press and release; Fcitx5 would forward the press alone) when text went
  // ahead of it in this key or waits for an earlier key: in line behind that text.
  // Otherwise it is answered "not handled", and what comes after it may wait for its sign.
  // GTK 4 drops forwarded keys and does not ask: the key goes back in the answer.
  void let_through(fcitx::KeyEvent &event, const fcitx::Key &key) {
    fcitx::InputContext *ic = event.inputContext();
    if (ic != current() || !requeues(ic))
      return;
    if (held_.holding() || ic->hasPendingEvents()) {
      event.filterAndAccept();
      forward(key);
    } else {
      held_.handed(key_edit(key));
      if (held_.holding())
        TOVRA_DEBUG() << "text waits until " << ic->program() << " applies " << key.toString();
    }
    bound_caret_wait();
  }

  // The client's text changed (it applied a commit or a key, or the user clicked).
  void on_client_text(fcitx::InputContext *ic) {
    if (ic != current())
      return;
    const fcitx::SurroundingText &s = ic->surroundingText();
    if (!s.isValid())
      return;
    const bool was_holding = held_.holding();
    held_.reported(
        tovk::host::ReportedText{to_utf32(s.text()), s.cursor(), s.anchor(),
                                 ic->capabilityFlags().test(fcitx::CapabilityFlag::Multiline)});
    if (was_holding && !held_.holding())
      TOVRA_DEBUG() << ic->program() << " applied the key: the text waiting goes out";
  }

  // Typing on: every window takes the engine as its focus comes; off: a window still left
  // with it gets the user's own back.
  void on_focus_in(fcitx::InputContext *ic) {
    // Fcitx5's log stream is shared: no stream flags on it.
    char caps[24];
    std::snprintf(
        caps, sizeof caps, "%llx",
        static_cast<unsigned long long>(static_cast<std::uint64_t>(ic->capabilityFlags())));
    TOVRA_DEBUG() << "focus in: " << ic->program() << " (" << ic->frontend() << ") capabilities "
                  << caps;
    if (fd_ < 0)
      connect_program();
    const std::string im = instance_->inputMethod(ic);
    if (on_ && im != kName)
      instance_->setCurrentInputMethod(ic, kName, true);
    else if (!on_ && im == kName && !give_back_.empty())
      instance_->setCurrentInputMethod(ic, give_back_, true);
    if (on_ && fd_ >= 0)
      send(wire::Caret{caret_of(ic)});
  }

  // Whether the client shows the word itself and commits it as it stands when it loses the
  // focus or resets.
  static bool client_commits(fcitx::InputContext *ic) {
    const auto flags = ic->capabilityFlags();
    return flags.test(fcitx::CapabilityFlag::Preedit) &&
           flags.test(fcitx::CapabilityFlag::ClientUnfocusCommit);
  }

  void show_word() {
    fcitx::InputContext *ic = current();
    if (!ic)
      return;
    // Behind a key seen only by the caret, shown once what waits has gone out: the browser
    // puts a Return it takes while it shows a word after the word, and keeps its caret there.
    // (Qt and GTK, which report their text, move a word shown along with the key.)
    if (held_.caret_wait() != 0) {
      word_waits_ = true;
      return;
    }
    word_waits_ = false;
    fcitx::Text text;
    const std::string utf8 = to_utf8(preedit_);
    if (!utf8.empty()) {
      fcitx::TextFormatFlags flags{fcitx::TextFormatFlag::Underline};
      if (!client_commits(ic))
        flags |= fcitx::TextFormatFlag::DontCommit;
      text.append(utf8, flags);
      text.setCursor(static_cast<int>(utf8.size()));
    }
    if (ic->capabilityFlags().test(fcitx::CapabilityFlag::Preedit))
      ic->inputPanel().setClientPreedit(text);
    else
      ic->inputPanel().setPreedit(text);
    ic->updatePreedit();
    ic->updateUserInterface(fcitx::UserInterfaceComponent::InputPanel);
  }

  // The word, then `tail`, to the application in one text.
  void commit_word(const std::string &tail) {
    fcitx::InputContext *ic = current();
    std::u32string text = preedit_ + to_utf32(tail);
    const bool shown = !preedit_.empty();
    preedit_.clear();
    if (!ic)
      return;
    if (shown)
      show_word();
    held_.commit(std::move(text));
  }

  // The word ends outside the keys: kept in the application, and the program told.
  void word_break() {
    commit_word({});
    told_break();
  }

  // The client committed the word it showed: it is only forgotten here.
  void drop_word() {
    preedit_.clear();
    if (fcitx::InputContext *ic = current()) {
      ic->inputPanel().setClientPreedit(fcitx::Text());
      ic->inputPanel().setPreedit(fcitx::Text());
    }
    told_break();
  }

  void told_break() {
    ++breaks_;
    if (fd_ >= 0)
      send(wire::WordBreak{breaks_});
  }

  void pass_key(std::uint32_t token) {
    const Kept &k = kept_[token % kKeyRing];
    if (k.token != token || token == 0) {
      commit_word({});
      return;
    }
    if (k.unicode) {
      commit_word(fcitx::utf8::UCS4ToUTF8(k.unicode));
      return;
    }
    commit_word({});
    forward(k.key);
  }

  void forward(const fcitx::Key &key) {
    if (fcitx::InputContext *ic = current())
      held_.forward(key, key_edit(key), requeues(ic));
    bound_caret_wait();
  }

  void apply(const wire::Message &message) {
    if (const auto *m = std::get_if<wire::State>(&message)) {
      on_ = m->on;
      give_back_ = m->give_back;
    } else if (const auto *m = std::get_if<wire::Edit>(&message)) {
      if (m->breaks != breaks_)
        return; // about a word already kept
      const std::size_t erase = std::min<std::size_t>(m->erase, preedit_.size());
      preedit_.erase(preedit_.size() - erase);
      preedit_ += to_utf32(m->text);
      show_word();
    } else if (const auto *m = std::get_if<wire::Commit>(&message)) {
      if (m->breaks != breaks_) {
        if (current())
          held_.commit(to_utf32(m->tail));
        return;
      }
      commit_word(m->tail);
    } else if (const auto *m = std::get_if<wire::PassKey>(&message)) {
      pass_key(m->token);
    } else if (std::holds_alternative<wire::Enter>(message)) {
      commit_word({});
      forward(fcitx::Key(FcitxKey_Return));
    }
    // A stray verdict (its key was given up on) is dropped.
  }

  // Reads what has arrived; false when the program went away or broke the stream.
  bool read_some(std::vector<wire::Message> &out) {
    char buf[4096];
    while (true) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        reader_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        break;
      if (n < 0 && errno == EINTR)
        continue;
      return false; // closed or failed
    }
    while (true) {
      auto next = reader_.next();
      if (!next) {
        FCITX_WARN() << "tovra: the program's stream is broken: " << next.error();
        return false;
      }
      if (!*next)
        return true;
      out.push_back(std::move(**next));
    }
  }

  void on_readable() {
    std::vector<wire::Message> messages;
    const bool alive = read_some(messages);
    for (const auto &m : messages)
      apply(m);
    if (!alive)
      program_gone();
  }

  std::optional<wire::Verdict> wait_verdict(std::uint32_t token) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (fd_ >= 0) {
      std::vector<wire::Message> messages;
      const bool alive = read_some(messages);
      std::optional<wire::Verdict> found;
      for (auto &m : messages) {
        if (const auto *v = std::get_if<wire::Verdict>(&m); v && v->token == token)
          found = *v;
        else
          apply(m);
      }
      if (!alive) {
        program_gone();
        return std::nullopt;
      }
      if (found)
        return found;
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long spent =
          (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      if (spent >= kAnswerMs)
        return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(kAnswerMs - spent));
    }
    return std::nullopt;
  }

  bool send(const wire::Message &message) {
    if (tovk::host::linux_host::send_whole(fd_, wire::encode(message), kAnswerMs))
      return true;
    program_gone();
    return false;
  }

  // Only this user's program: the socket sits in the user's runtime folder, and the peer's
  // credentials must say the same user.
  void connect_program() {
    const std::string path = socket_path();
    if (path.empty() || path.size() >= sizeof(sockaddr_un{}.sun_path))
      return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
      return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
      ::close(fd);
      return;
    }
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) {
      FCITX_WARN() << "tovra: refused a socket served by another user";
      ::close(fd);
      return;
    }
    fd_ = fd;
    reader_ = wire::FrameReader{};
    io_ = instance_->eventLoop().addIOEvent(
        fd_,
        fcitx::IOEventFlags{fcitx::IOEventFlag::In, fcitx::IOEventFlag::Hup,
                            fcitx::IOEventFlag::Err},
        [this](fcitx::EventSourceIO *, int, fcitx::IOEventFlags) {
          on_readable();
          return true;
        });
    if (!send(wire::Hello{}))
      return;
    // The program answers with its state at once; take it before the first key.
    std::vector<wire::Message> messages;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, kAnswerMs) > 0 && read_some(messages))
      for (const auto &m : messages)
        apply(m);
  }

  // The program went away mid-word: the word stays as shown.
  void program_gone() {
    if (fd_ < 0)
      return;
    disconnect();
    word_break();
  }

  void disconnect() {
    io_.reset();
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
    on_ = false;
  }

  fcitx::Instance *instance_;
  std::vector<std::unique_ptr<fcitx::HandlerTableEntry<fcitx::EventHandler>>> watchers_;
  std::unique_ptr<fcitx::EventSourceIO> io_;
  std::unique_ptr<fcitx::EventSourceTime> caret_bound_;
  unsigned bounded_wait_ = 0;
  bool word_waits_ = false;
  int fd_ = -1;
  wire::FrameReader reader_;
  bool on_ = false;
  std::string give_back_;
  fcitx::TrackableObjectReference<fcitx::InputContext> ic_;
  std::u32string preedit_;
  std::uint32_t breaks_ = 0;
  std::uint32_t next_token_ = 0;
  std::array<Kept, kKeyRing> kept_{};
  // Text and keys for the context keys last came from, in order behind a key it has not
  // applied yet.
  tovk::host::HeldOutput<fcitx::Key> held_{{
      [this](const std::u32string &text) {
        if (fcitx::InputContext *ic = current())
          ic->commitString(to_utf8(text));
      },
      [this](const fcitx::Key &key) {
        if (fcitx::InputContext *ic = current()) {
          ic->forwardKey(key, false);
          ic->forwardKey(key, true);
        }
      },
      [this] {
        if (word_waits_)
          show_word();
      },
  }};
};

class TovraFactory final : public fcitx::AddonFactory {
public:
  fcitx::AddonInstance *create(fcitx::AddonManager *manager) override {
    return new TovraEngine(manager->instance());
  }
};

} // namespace

FCITX_ADDON_FACTORY(TovraFactory)
