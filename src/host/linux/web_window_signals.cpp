// The GTK and WebKit signals of a web window: the page's command messages, navigation
// and permission decisions, load progress, and the window's moves, closes and end.
#include <memory>
#include <string>
#include <utility>

#include "host/bridge.h"
#include "host/linux/app_origin.h"
#include "host/linux/pending_reply.h"
#include "host/linux/web_window_p.h"
#include "support/log.h"

namespace tovk::host::linux_host {

namespace {

constexpr std::string_view kTarget = "tovk_lib";
constexpr const char *kHandlerName = "tovk";

} // namespace

gboolean WebWindow::Impl::on_message(WebKitUserContentManager *, JSCValue *value,
                                     WebKitScriptMessageReply *reply, gpointer data) {
  auto *self = static_cast<Impl *>(data);
  const char *uri = self->view ? webkit_web_view_get_uri(self->view) : nullptr;
  if (!uri || !is_app_uri(uri)) {
    TOVK_LOG_WARN(kTarget, "Refused a command from a page outside the app in window {}",
                  self->label);
    webkit_script_message_reply_return_error_message(
        reply, "Commands are accepted only from Tovra's own pages.");
    return TRUE;
  }
  auto pending = std::make_shared<PendingReply>(self->loop, reply, jsc_value_get_context(value));
  if (!jsc_value_is_string(value)) {
    pending->answer(
        encode_answer(std::unexpected(std::string("The command message is not text."))));
    return TRUE;
  }
  gchar *text = jsc_value_to_string(value);
  auto call = decode_command(self->label, text ? text : "");
  g_free(text);
  if (!call) {
    pending->answer(encode_answer(std::unexpected(call.error())));
    return TRUE;
  }
  CommandReply respond = reply_through(self->loop, std::move(pending));
  if (self->hooks.on_command)
    self->hooks.on_command(std::move(*call), std::move(respond));
  else
    respond(std::unexpected(std::string("The program is not ready for commands yet.")));
  return TRUE;
}

// Pages never leave the app origin: other addresses are refused, not opened.
gboolean WebWindow::Impl::on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest *request = webkit_navigation_action_get_request(action);
  const char *uri = webkit_uri_request_get_uri(request);
  auto *self = static_cast<Impl *>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      (is_app_uri(uri) || (!self->foreign_allowed.empty() && self->foreign_allowed == uri)))
    return FALSE;
  TOVK_LOG_INFO(kTarget, "Blocked navigation away from the app in window {}", self->label);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void WebWindow::Impl::on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED)
    return;
  auto *self = static_cast<Impl *>(data);
  TOVK_LOG_DEBUG(kTarget, "Window {} loaded its page", self->label);
  self->page_ready = true;
  self->end_pending_show();
  if (self->runtime && self->runtime->leads(view))
    self->runtime->release_waiting();
  if (self->hooks.on_event)
    self->hooks.on_event(WindowEventKind::page_loaded);
}

gboolean WebWindow::Impl::on_load_failed(WebKitWebView *, WebKitLoadEvent, gchar *uri,
                                         GError *error, gpointer data) {
  TOVK_LOG_ERROR(kTarget, "Window {} could not load {}: {}", static_cast<Impl *>(data)->label,
                 uri ? uri : "", error ? error->message : "unknown error");
  return FALSE;
}

void WebWindow::Impl::on_web_process_terminated(WebKitWebView *,
                                                WebKitWebProcessTerminationReason reason,
                                                gpointer data) {
  auto *self = static_cast<Impl *>(data);
  self->page_ended = true;
  TOVK_LOG_ERROR(kTarget, "The web process of window {} ended ({})", self->label,
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated");
}

WebPermission WebWindow::Impl::permission_kind(WebKitPermissionRequest *request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto *media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // A request that includes the camera or the screen is not a microphone request.
    if (webkit_user_media_permission_is_for_audio_device(media) &&
        !webkit_user_media_permission_is_for_video_device(media) &&
        !webkit_user_media_permission_is_for_display_device(media))
      return WebPermission::microphone;
    return webkit_user_media_permission_is_for_video_device(media) ? WebPermission::camera
                                                                   : WebPermission::other;
  }
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
    return WebPermission::notifications;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
    return WebPermission::clipboard_read;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
    return WebPermission::geolocation;
  return WebPermission::other;
}

gboolean WebWindow::Impl::on_permission_request(WebKitWebView *view,
                                                WebKitPermissionRequest *request, gpointer data) {
  auto *self = static_cast<Impl *>(data);
  if (!self->hooks.on_permission)
    return FALSE;
  const char *uri = webkit_web_view_get_uri(view);
  const PermissionRequest asked{self->label, permission_kind(request),
                                uri != nullptr && is_app_uri(uri)};
  if (!self->hooks.on_permission(asked))
    return FALSE;
  webkit_permission_request_allow(request);
  return TRUE;
}

gboolean WebWindow::Impl::on_configure(GtkWidget *widget, GdkEvent *, gpointer data) {
  auto *self = static_cast<Impl *>(data);
  Size size;
  Point at;
  gtk_window_get_size(GTK_WINDOW(widget), &size.width, &size.height);
  gtk_window_get_position(GTK_WINDOW(widget), &at.x, &at.y);
  const bool resized = size != self->last_size;
  const bool moved = at != self->last_position;
  self->last_size = size;
  self->last_position = at;
  if (self->hooks.on_event) {
    if (resized)
      self->hooks.on_event(WindowEventKind::resized);
    if (moved)
      self->hooks.on_event(WindowEventKind::moved);
  }
  return FALSE;
}

gboolean WebWindow::Impl::on_delete(GtkWidget *, GdkEvent *, gpointer data) {
  auto *self = static_cast<Impl *>(data);
  if (!self->hooks.on_event)
    return FALSE;
  return self->hooks.on_event(WindowEventKind::close_requested).prevent ? TRUE : FALSE;
}

void WebWindow::Impl::on_destroy(GtkWidget *, gpointer data) {
  auto *self = static_cast<Impl *>(data);
  self->window = nullptr;
  self->view = nullptr;
  // The owner deletes this window in response; not from inside GTK's own signal.
  auto hook = self->hooks.on_destroyed;
  if (hook)
    self->loop.post_while_alive(self->life, [hook] { hook(); });
}

void WebWindow::Impl::connect_signals(bool handler_registered) {
  if (!handler_registered)
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName,
                                                                           nullptr);
  g_signal_connect(content, "script-message-with-reply-received::tovk", G_CALLBACK(&on_message),
                   this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&on_decide_policy), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&on_load_changed), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(&on_load_failed), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(&on_permission_request), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&on_web_process_terminated), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(&on_delete), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(&on_configure), this);
  destroy_handler = g_signal_connect(window, "destroy", G_CALLBACK(&on_destroy), this);
}

} // namespace tovk::host::linux_host
