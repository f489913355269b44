#pragma once
// Text and keys on their way to a client that applies text at once but puts a key handed
// back to it (forwarded, or answered "not handled") at the back of its event queue, as
// Qt's input module and the browser's do. An application that takes keys in a burst (it
// lagged, or was stopped) asks about the next word's keys before it applies such a key, and
// the next word's text would land before it. So whatever comes after a key that leaves a
// sign in the client's text waits until the client's text shows the key took effect, or a
// while has passed, and then goes out in the order it came; a key handed over meanwhile
// waits in line too. A client that does not report its text keeps its toolkit's order.
// The caller runs a timer to deadline() and calls expire() when it fires. Not thread-safe:
// one owner (the input method's thread).
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "host/committed_text.h"

namespace tovk::host {

template <typename Key>
class HeldOutput {
public:
  using Clock = std::chrono::steady_clock;
  // What is held goes out once no key has come from the client for this long: it has
  // handled the keys it had queued by then. And at the latest this long after the key, for
  // a key that changed nothing the client reports (Home at the start of a line) while the
  // user types on.
  static constexpr auto kQuiet = std::chrono::milliseconds(1000);
  static constexpr auto kAtMost = std::chrono::milliseconds(2500);

  struct Sink {
    std::function<void(const std::u32string &)> commit;
    std::function<void(const Key &)> forward;
  };

  explicit HeldOutput(Sink sink) : sink_(std::move(sink)) {}

  // Whether text and keys wait behind a key the client has not applied yet.
  bool holding() const { return since_.has_value(); }

  // Text for the client, now or behind what waits.
  void commit(std::u32string text) {
    if (text.empty())
      return;
    if (holding()) {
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

  // A key forwarded to the client, now or behind what waits. `queued_edit`: the client puts
  // it at the back of its queue and it edits the text or moves the caret, so what comes
  // after it waits for its sign.
  void forward(Key key, bool queued_edit, Clock::time_point now) {
    if (holding()) {
      queue_.emplace_back(Forward{std::move(key), queued_edit});
      return;
    }
    sink_.forward(key);
    if (queued_edit)
      handed(now);
  }

  // The client applies a key itself, through its queue (answered "not handled"), and the
  // key edits the text or moves the caret: what comes after it waits. Only while nothing
  // waits: a key behind others must be forwarded, in line.
  void handed(Clock::time_point now) {
    if (holding() || !text_.known())
      return;
    since_ = now;
    last_key_ = now;
  }

  // A key came from the client.
  void key_came(Clock::time_point now) { last_key_ = now; }

  // The client's text before its caret. A change the commits do not explain is the
  // client's own: the key it was handed has taken effect.
  void reported(std::u32string before, Clock::time_point now) {
    if (!text_.reported(std::move(before)) && holding())
      release(now);
  }

  // When what waits goes out without a sign from the client.
  std::optional<Clock::time_point> deadline() const {
    if (!since_)
      return std::nullopt;
    return std::min(*since_ + kAtMost, last_key_ + kQuiet);
  }

  void expire(Clock::time_point now) {
    if (const auto d = deadline(); d && now >= *d)
      release(now);
  }

  // Another client takes the keys, or this one lost the focus or reset: everything waiting
  // goes to it now, in order, and its text is not followed any further.
  void forget() {
    since_.reset();
    while (!queue_.empty()) {
      Item item = std::move(queue_.front());
      queue_.pop_front();
      if (auto *text = std::get_if<std::u32string>(&item))
        sink_.commit(*text);
      else
        sink_.forward(std::get<Forward>(item).key);
    }
    text_.forget();
  }

private:
  struct Forward {
    Key key;
    bool queued_edit = false;
  };
  using Item = std::variant<std::u32string, Forward>;

  void send(std::u32string text) {
    sink_.commit(text);
    text_.committed(std::move(text));
  }

  // What waits goes out, up to the next key that makes what follows it wait in turn.
  void release(Clock::time_point now) {
    since_.reset();
    while (!queue_.empty() && !holding()) {
      Item item = std::move(queue_.front());
      queue_.pop_front();
      if (auto *text = std::get_if<std::u32string>(&item)) {
        send(std::move(*text));
        continue;
      }
      auto &f = std::get<Forward>(item);
      sink_.forward(f.key);
      if (f.queued_edit)
        handed(now);
    }
  }

  Sink sink_;
  CommittedText text_;
  std::deque<Item> queue_;
  std::optional<Clock::time_point> since_; // the key waited for was handed over then
  Clock::time_point last_key_{};
};

} // namespace tovk::host
