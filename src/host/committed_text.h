#pragma once
// Whether the text a client reports before its caret is explained by what the engine
// committed to it. A client reports its text after each commit it applies and before each
// key it hands the engine, so a report is the text as last reported with some of the
// commits since applied, in order; anything else means the application changed the text
// itself (it applied a key of its own, the user clicked elsewhere). Reports hold a window of
// the text, which can start later as the caret moves on, so reports are compared by their
// ends. Not thread-safe: one owner (the engine's thread).
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace tovk::host {

class CommittedText {
public:
  // The client has not reported yet (or a commit went unreported too long): nothing to
  // tell by.
  bool known() const { return before_.has_value(); }

  // Text the engine sent the client.
  void committed(std::u32string text) {
    if (!before_ || text.empty())
      return;
    if (in_flight_.size() == kMaxInFlight) {
      forget(); // a client that stopped reporting
      return;
    }
    in_flight_.push_back(std::move(text));
  }

  // The client's text before its caret. True when the engine's commits explain it.
  bool reported(std::u32string now) {
    std::size_t applied = 0;
    bool explained = before_ && now == *before_;
    if (before_) {
      std::u32string sent;
      for (std::size_t k = 0; k < in_flight_.size(); ++k) {
        sent += in_flight_[k];
        if (now.size() >= sent.size() && now.ends_with(sent) &&
            (*before_ + sent).ends_with(now)) {
          applied = k + 1;
          explained = true;
        }
      }
    }
    if (explained)
      in_flight_.erase(in_flight_.begin(), in_flight_.begin() + static_cast<long>(applied));
    else
      in_flight_.clear();
    before_ = std::move(now);
    return explained;
  }

  // Another client, or the same one after it lost the focus.
  void forget() {
    before_.reset();
    in_flight_.clear();
  }

private:
  static constexpr std::size_t kMaxInFlight = 64;
  std::optional<std::u32string> before_;
  std::deque<std::u32string> in_flight_; // committed since that report, oldest first
};

} // namespace tovk::host
