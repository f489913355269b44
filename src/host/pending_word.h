#pragma once
// The word being typed through an input method, shown in the application as a preedit (or,
// for an application that gets none, only in the candidate popup): its one owner. The word
// the user saw is the word that stays, exactly once, whatever ends it.
//
// Where the application may have taken the word in itself (it reset the engine, or the
// daemon went away under it), the word is in doubt until the application reports its text:
// text grown by the word means it has it; otherwise the engine commits it. A word whose
// application lost the focus is committed only into the same text, as it was without the
// word (the focus back on it, or a new daemon's first report): another field's text keeps
// out of it. Not thread-safe: one owner (the engine's thread).
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovk::host {

class PendingWord {
public:
  const std::u32string &text() const { return text_; }
  bool empty() const { return text_.empty(); }

  // Changes the word as shown: `erase` characters off its end (never more than it holds),
  // then `add`. `client_text`: the application's text as last reported, without the word.
  void edit(std::size_t erase, std::u32string_view add,
            const std::optional<std::u32string> &client_text) {
    // A new word is never measured against the text of another application.
    if (text_.empty() || client_text)
      text_before_ = client_text;
    erase = std::min(erase, text_.size());
    text_.erase(text_.size() - erase);
    text_ += add;
  }

  // The application reported its text while the word is shown: the text without the word,
  // newer than at the word's last edit (keys handed back before it may have taken effect
  // since; Qt reports only the caret's paragraph, which a Return starts anew). A text that
  // ends with the word may have taken it in already, and is not the text without it.
  void client_text(std::u32string_view reported) {
    if (!text_.empty() && !reported.ends_with(text_))
      text_before_ = std::u32string(reported);
  }

  // The word ends here and goes out with the commit the caller makes.
  std::u32string take() {
    std::u32string out = std::move(text_);
    text_.clear();
    return out;
  }

  // The word went out as `commit` (itself and what followed it), which the application has
  // not shown in its text yet. The daemon hands a commit that reaches it after the
  // application's focus out to its own stand-in: until the application's text shows it, a
  // focus lost meanwhile puts it in doubt. Only where the application's text is known.
  void went_out(std::u32string commit) {
    sent_.clear();
    if (!text_before_ || commit.empty())
      return;
    sent_ = std::move(commit);
    sent_before_ = *text_before_;
  }
  bool unconfirmed() const { return !sent_.empty(); }

  // The application reported its text: whether it shows the commit that went out.
  void confirm(std::u32string_view reported) {
    if (!sent_.empty() && holds(reported, sent_, sent_before_))
      sent_.clear();
  }
  // Nothing tells any longer whether the commit arrived: it is taken as arrived.
  void forget_sent() { sent_.clear(); }

  // The application dropped the word or committed it itself, which of the two is not known
  // yet; `focus_left`: the focus left it, and the next text reported may be another's. A
  // word still in doubt from before goes with it. A commit the application had not shown
  // when its focus left is in doubt in the same way.
  void doubt(bool focus_left = false) {
    if (text_.empty() && focus_left && !sent_.empty()) {
      text_ = std::move(sent_);
      text_before_ = sent_before_;
    }
    sent_.clear();
    if (text_.empty())
      return;
    doubted_ = std::move(text_);
    text_.clear();
    doubted_before_ = text_before_;
    focus_left_ = focus_left;
    last_left_.clear();
    if (focus_left) {
      last_left_ = doubted_;
      last_left_before_ = doubted_before_;
    }
  }
  bool in_doubt() const { return !doubted_.empty(); }

  // The client the focus left has it again for sure (typing goes off by a shortcut whose
  // grab took the focus for a moment): the word is settled as after a reset.
  void focus_back() { focus_left_ = false; }

  // The daemon went away with the word shown (or with the focus just gone from it): the
  // client's preedit went with it, and the word goes to the next client that gets the focus.
  void lost_with_daemon() {
    doubt();
    if (doubted_.empty() && !last_left_.empty()) {
      // The daemon took the focus from the client as it went down.
      doubted_ = std::move(last_left_);
      doubted_before_ = last_left_before_;
    }
    last_left_.clear();
    focus_left_ = false;
  }
  bool focus_left() const { return !doubted_.empty() && focus_left_; }

  // Whether the application's text `reported` holds the word in doubt: it took it in itself.
  bool kept_in(std::u32string_view reported) const {
    return !doubted_.empty() && holds(reported, doubted_, doubted_before_);
  }

  // The application reported its text: what to commit of the word in doubt ("" when the
  // application holds it already). The doubt is over.
  std::u32string resolve(std::u32string_view reported) {
    const bool kept = kept_in(reported);
    std::u32string out = std::move(doubted_);
    doubted_.clear();
    if (out.empty() || kept)
      return {};
    const bool same = doubted_before_ && reported == *doubted_before_;
    if (focus_left_ && !same)
      return {};
    last_left_.clear();
    return out;
  }

  // No report came: the word in doubt is committed (an application that reports nothing
  // dropped it), unless the focus left it for who knows where. `unchanged`: the focus is back
  // on the word's application, whose text is known to be as last reported (the daemon passes
  // on only a text that changed); it settles the word as a report would.
  std::u32string give_up(const std::optional<std::u32string> &unchanged = std::nullopt) {
    if (focus_left() && unchanged)
      return resolve(*unchanged);
    std::u32string out = std::move(doubted_);
    doubted_.clear();
    if (focus_left_)
      return {};
    return out;
  }

private:
  // Whether `reported` holds `word` added to `before` (the text without it, when known).
  static bool holds(std::u32string_view reported, std::u32string_view word,
                    const std::optional<std::u32string> &before) {
    if (reported.find(word) == std::u32string_view::npos)
      return false;
    return !before || reported.size() >= before->size() + word.size();
  }

  std::u32string text_;
  std::optional<std::u32string> text_before_; // the application's text at the last edit
  std::u32string doubted_;
  std::optional<std::u32string> doubted_before_;
  bool focus_left_ = false;
  // The last word the focus left and that went nowhere yet: the daemon going down takes
  // the focus first.
  std::u32string last_left_;
  std::optional<std::u32string> last_left_before_;
  std::u32string sent_; // a commit the application has not shown yet
  std::u32string sent_before_;
};

// Whether a word lost with the input method daemon goes to the client the new daemon gives
// the focus to: `typed_in` is the kind of client the word was typed in, `focus` the kind that
// has the focus now (either empty when the daemon did not say); `named`: the daemon names the
// clients it focuses. Never to the daemon's own stand-in ("fake"), which it focuses while no
// application has the focus (as it does first after a restart, without a name when it hands
// it the engine), and never to another kind of application than the word's.
inline bool lost_word_goes_to(std::string_view typed_in, std::string_view focus, bool named) {
  if (!named)
    return true; // the first client of the new daemon
  if (focus.empty() || focus == "fake")
    return false;
  return typed_in.empty() || typed_in == focus;
}

} // namespace tovk::host
