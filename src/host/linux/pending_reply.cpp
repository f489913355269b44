#include "host/linux/pending_reply.h"

#include <utility>

#include "host/bridge.h"

namespace tovk::host::linux_host {

namespace {

void send(WebKitScriptMessageReply *reply, JSCContext *context, const std::string &text) {
  JSCValue *value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

} // namespace

PendingReply::PendingReply(EventLoop &loop, WebKitScriptMessageReply *reply, JSCContext *context)
    : loop_(loop), reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

PendingReply::~PendingReply() {
  auto finish = [reply = reply_, context = context_, answered = answered_] {
    if (!answered) {
      const std::string text =
          encode_answer(std::unexpected(std::string("The command ended without an answer.")));
      send(reply, context, text);
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };
  if (loop_.on_loop_thread())
    finish();
  else
    loop_.post(std::move(finish));
}

void PendingReply::answer(const std::string &text) {
  if (answered_)
    return;
  answered_ = true;
  send(reply_, context_, text);
}

CommandReply reply_through(EventLoop &loop, std::shared_ptr<PendingReply> pending) {
  return [pending = std::move(pending), &loop](std::expected<AnswerValue, std::string> answer) {
    std::string encoded = encode_answer(answer);
    if (loop.on_loop_thread())
      pending->answer(encoded);
    else
      loop.post([pending, encoded = std::move(encoded)] { pending->answer(encoded); });
  };
}

} // namespace tovk::host::linux_host
