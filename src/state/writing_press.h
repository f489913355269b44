#pragma once
// The last press of the writing shortcut and what came of it: the cursor and the window in
// front at the press, the text the capture took, the result the result window shows and the
// screen image follow-up questions send along. One per run, owned by the program's services
// and handed to the flows that use it; never persisted.
//
// Threads. Writers: the cursor on the async runtime (the shortcut's task), the captured
// text and its window on the blocking pool (the capture); the result by the explain result
// (on the blocking pool after the capture, on the loop thread for a page's request), the
// contextual modes and the region question (async runtime); the image by the region question
// (async runtime), cleared by the explain result and the contextual modes. Readers: the
// pages' reader commands on the loop thread; the contextual modes (the target) and the
// follow-up question (the image) on the async runtime; the result window (the cursor) on
// the thread that opens it. One lock guards every value but the image, so a reader sees
// them as of one moment; the image, megabytes at times, has its own.
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/desktop.h"
#include "state/records.h"

namespace tovk {

class WritingPress {
public:
  host::ScreenPoint cursor() const;
  void set_cursor(host::ScreenPoint point);

  // The window in front at the press and the text taken from it, as the fast capture kept
  // them (none and "" before one).
  std::optional<host::NativeWindow> target() const;
  std::string captured_text() const;
  // Replaces both at once.
  void keep_capture(std::string text, std::optional<host::NativeWindow> target);

  // What the result window shows.
  ResultReadyPayload result() const;
  std::string result_text() const;
  std::string result_input() const;
  // The result's JSON text form (members in field order).
  std::string result_json() const;
  void set_result(ResultReadyPayload result);
  // Runs `edit(ResultReadyPayload&)` under the lock and gives the result it left.
  template <class F> ResultReadyPayload update_result(F &&edit) {
    std::lock_guard lock(mutex_);
    std::forward<F>(edit)(result_);
    return result_;
  }

  // The last screen-region capture, base64 PNG text, or none.
  std::optional<std::string> image() const;
  void set_image(std::optional<std::string> png_base64);

private:
  mutable std::mutex mutex_;
  host::ScreenPoint cursor_;
  std::optional<host::NativeWindow> target_;
  std::string captured_text_;
  ResultReadyPayload result_;

  mutable std::mutex image_mutex_;
  std::optional<std::string> image_;
};

} // namespace tovk
