#pragma once
// A page's command message waiting for the program's answer.
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "host/event_loop.h"
#include "host/ipc.h"

namespace tovk::host::linux_host {

// Holds the page's reply slot until the program answers; answers with an error when it
// is dropped unanswered, so the page's promise always settles. The GObjects are only
// touched on the loop thread (a drop elsewhere posts their release there).
class PendingReply {
public:
  PendingReply(EventLoop &loop, WebKitScriptMessageReply *reply, JSCContext *context);
  PendingReply(const PendingReply &) = delete;
  PendingReply &operator=(const PendingReply &) = delete;
  ~PendingReply();

  // Sends `text` (an encoded answer) to the page; later answers are dropped. Loop thread.
  void answer(const std::string &text);

private:
  EventLoop &loop_;
  WebKitScriptMessageReply *reply_;
  JSCContext *context_;
  bool answered_ = false;
};

// The reply a command body is handed: answers `pending` from any thread (on the loop
// thread at once, else posted there).
CommandReply reply_through(EventLoop &loop, std::shared_ptr<PendingReply> pending);

} // namespace tovk::host::linux_host
