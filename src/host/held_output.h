#pragma once
// Text and keys on their way to a client that applies text at once but puts a key handed
// back to it (forwarded, or answered "not handled") at the back of its event queue, as
// Qt's input module and the browser's do. An application that takes keys in a burst (it
// lagged, or was stopped) asks about the next word's keys before it applies such a key, and
// the next word's text would land before it. So whatever comes after such a key waits until
// the client shows the key took effect, and then goes out in the order it came; a key handed
// over meanwhile waits in line too.
//
// A client that reports its text ends a wait itself, so there a wait starts only behind a
// key sure to change the text before the caret as the client last reported it (a line break
// after text in a field of several lines, a character erased, the caret moved back); a key
// that may leave no sign (Home at the start of a line, Return in a one-line field) is sent
// as it comes and holds nothing. A client that reports only its caret (the browser) shows a
// Return taken by its caret leaving the line or going back along it; as the key may change
// nothing there (a one-line field), the owner bounds that wait (`give_up`). Losing the
// client (focus out, reset, another client taking the keys) sends what waits at once. Not
// thread-safe: one owner (the input method's thread).
#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "host/committed_text.h"

namespace tovk::host {

// What a key handed to the client does to its text, as far as the sign it leaves goes.
enum class KeyEdit {
  Other,     // may change nothing the client reports (Escape, Home, Tab, Control+S)
  NewLine,   // Return
  EraseBack, // BackSpace
  MoveBack,  // Left
};

// The client's last report: its text around the caret, the caret and the selection's other
// end in it (characters), and whether the field takes several lines.
struct ReportedText {
  std::u32string text;
  std::size_t cursor = 0;
  std::size_t anchor = 0;
  bool multiline = false;
};

// Where the client says its caret is, in screen pixels (the line's top).
struct CaretPlace {
  int x = 0;
  int y = 0;
};

// Whether `edit` surely changes the text before the caret of a client that reported
// `last` and has been sent `since` after that report (text that has not shown yet).
inline bool leaves_sign(KeyEdit edit, const ReportedText &last, std::u32string_view since) {
  const std::size_t cursor = std::min(last.cursor, last.text.size());
  const std::u32string_view before = std::u32string_view(last.text).substr(0, cursor);
  // Text sent since puts the caret after it, with nothing selected.
  const bool has_text = !before.empty() || !since.empty();
  const bool selection_ahead = since.empty() && last.anchor > cursor;
  switch (edit) {
  case KeyEdit::NewLine: {
    // A field of several lines: reported as one (it holds a line break) or marked so. The
    // new line starts empty or indented like this one, so this one must hold more than
    // spaces.
    const bool lines = last.multiline || last.text.find(U'\n') != std::u32string::npos;
    auto printing = [](std::u32string_view s) {
      return std::any_of(s.begin(), s.end(), [](char32_t c) { return c != U' ' && c != U'\t'; });
    };
    return lines && (printing(before) || printing(since));
  }
  case KeyEdit::EraseBack:
  case KeyEdit::MoveBack:
    // Erasing a selection after the caret, or going back to its start, leaves the text
    // before the caret as it was.
    return has_text && !selection_ahead;
  case KeyEdit::Other:
    break;
  }
  return false;
}

template <typename Key> class HeldOutput {
public:
  struct Sink {
    std::function<void(const std::u32string &)> commit;
    std::function<void(const Key &)> forward;
    // Nothing waits any more (the owner may show what it held back meanwhile).
    std::function<void()> settled = [] {};
  };

  explicit HeldOutput(Sink sink) : sink_(std::move(sink)) {}

  // Whether text and keys wait behind a key the client has not applied yet.
  bool holding() const { return holding_; }

  // Which wait behind a key seen only through the caret this is (0: none such), for the
  // owner's bound on it.
  unsigned caret_wait() const { return holding_ && caret_from_ ? caret_waits_ : 0; }

  // Text for the client, now or behind what waits.
  void commit(std::u32string text) {
    if (text.empty())
      return;
    if (holding_) {
      if (!queue_.empty())
        if (auto *last = std::get_if<std::u32string>(&queue_.back())) {
          *last += text;
          return;
        }
      queue_.emplace_back(std::move(text));
      return;
    }
    send(std::move(text));
  }

  // A key forwarded to the client, now or behind what waits. `queued`: the client puts it
  // at the back of its queue, so what comes after it may have to wait for its sign.
  void forward(Key key, KeyEdit edit, bool queued) {
    if (holding_) {
      queue_.emplace_back(Forward{std::move(key), edit, queued});
      return;
    }
    sink_.forward(key);
    if (queued)
      handed(edit);
  }

  // The client applies a key itself, through its queue (answered "not handled"). Only while
  // nothing waits: a key behind others must be forwarded, in line.
  void handed(KeyEdit edit) {
    if (holding_)
      return;
    if (last_) {
      holding_ = text_.known() && leaves_sign(edit, *last_, since_);
      return;
    }
    // Only the caret to go by: a line break moves it, wherever it lands.
    if (edit == KeyEdit::NewLine && caret_) {
      holding_ = true;
      caret_from_ = caret_;
      ++caret_waits_;
    }
  }

  // The client's caret moved (nullopt: it does not say where). Leaving the line, or going
  // back along it, is a key's doing (text sent goes forward along the line).
  void caret(std::optional<CaretPlace> now) {
    caret_ = now;
    if (holding_ && caret_from_ && now && (now->y != caret_from_->y || now->x < caret_from_->x))
      release();
  }

  // The owner's bound on a wait seen only through the caret ran out: the key changed nothing
  // the caret shows, so what waits goes out.
  void give_up() {
    if (holding_ && caret_from_)
      release();
  }

  // The client's text around its caret. A change before the caret that the commits do not
  // explain is the client's own: the key waited for has taken effect.
  void reported(ReportedText now) {
    const std::size_t cursor = std::min(now.cursor, now.text.size());
    const bool explained = text_.reported(now.text.substr(0, cursor));
    last_ = std::move(now);
    since_.clear();
    if (!explained && holding_)
      release();
  }

  // Another client takes the keys, or this one lost the focus or reset: everything waiting
  // goes to it now, in order, and its text is not followed any further.
  void forget() {
    const bool held = holding_;
    holding_ = false;
    caret_from_.reset();
    while (!queue_.empty()) {
      Item item = std::move(queue_.front());
      queue_.pop_front();
      if (auto *text = std::get_if<std::u32string>(&item))
        sink_.commit(*text);
      else
        sink_.forward(std::get<Forward>(item).key);
    }
    text_.forget();
    last_.reset();
    since_.clear();
    if (held)
      sink_.settled();
  }

private:
  struct Forward {
    Key key;
    KeyEdit edit = KeyEdit::Other;
    bool queued = false;
  };
  using Item = std::variant<std::u32string, Forward>;

  void send(std::u32string text) {
    sink_.commit(text);
    if (last_)
      since_ += text;
    text_.committed(std::move(text));
  }

  // What waits goes out, up to the next key that makes what follows it wait in turn.
  void release() {
    holding_ = false;
    caret_from_.reset();
    while (!queue_.empty() && !holding_) {
      Item item = std::move(queue_.front());
      queue_.pop_front();
      if (auto *text = std::get_if<std::u32string>(&item)) {
        send(std::move(*text));
        continue;
      }
      auto &f = std::get<Forward>(item);
      sink_.forward(f.key);
      if (f.queued)
        handed(f.edit);
    }
    if (!holding_)
      sink_.settled();
  }

  Sink sink_;
  CommittedText text_;
  std::optional<ReportedText> last_;     // the client's last report
  std::u32string since_;                 // text sent after it
  std::optional<CaretPlace> caret_;      // the client's caret, last said
  std::optional<CaretPlace> caret_from_; // where it was when the key waited for was handed
  unsigned caret_waits_ = 0;
  std::deque<Item> queue_;
  bool holding_ = false;
};

} // namespace tovk::host
