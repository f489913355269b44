#include "host/linux/ibus_commits.h"

#include <algorithm>

#include "host/linux/ibus_keys.h"
#include "host/linux/ibus_loop.h"

namespace tovk::host::linux_host {

namespace {
// Text held behind a key the client has not applied yet goes out once no key has come from
// it for this long, even without a sign that the key took effect: by then the client has
// handled the keys it had queued. (A loaded machine was seen to keep a client between two
// of its queued keys for 135 ms.) And at the latest this long after the key, for a key that
// changed nothing the client reports (Home at the start of a line) while the user types on.
constexpr auto kWithheldQuiet = std::chrono::milliseconds(1000);
constexpr auto kWithheldAtMost = std::chrono::milliseconds(2500);
} // namespace

void IbusCommits::commit(std::u32string text) {
  if (holding()) {
    withheld_ += text;
    return;
  }
  send_(text);
  client_text_.committed(std::move(text));
}

void IbusCommits::handed_back(guint keyval, guint state) {
  const bool edits = edits_text(keyval, state);
  handed_keys_.handed(edits && client_reports_, std::chrono::steady_clock::now());
  if (!client_text_.known() || !edits)
    return;
  // A second such key before the first took effect: the client applies the two in its own
  // order, and the text held for the first goes now.
  release();
  unapplied_since_ = std::chrono::steady_clock::now();
  arm_timer();
}

void IbusCommits::key_came() {
  if (timer_ != 0) // behind a key handed back (not behind a word in doubt)
    arm_timer();
}

// A change the engine's commits do not explain is the application's own, so the key
// handed back has taken effect.
void IbusCommits::client_text(std::u32string before) {
  const bool known = client_text_.known();
  if (client_text_.reported(std::move(before)) || !known)
    return;
  handed_keys_.took_effect();
  if (timer_ != 0)
    release();
}

void IbusCommits::commit_ahead(std::u32string text) {
  send_(text);
  client_text_.committed(std::move(text));
}

void IbusCommits::release() {
  held_ = false;
  loop_.cancel_timer(timer_);
  std::u32string text = std::move(withheld_);
  withheld_.clear();
  if (!text.empty()) {
    send_(text);
    client_text_.committed(std::move(text));
  }
}

void IbusCommits::focus_changed() {
  release();
  client_text_.forget();
  handed_keys_.clear();
}

void IbusCommits::arm_timer() {
  const auto left = unapplied_since_ + kWithheldAtMost - std::chrono::steady_clock::now();
  const auto wait = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(left),
                               std::chrono::milliseconds(0), kWithheldQuiet);
  loop_.start_timer(timer_, static_cast<guint>(wait.count()), [this] { release(); });
}

} // namespace tovk::host::linux_host
