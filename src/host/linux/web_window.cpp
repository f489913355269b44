#include "host/linux/web_window.h"

#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <tovk_ui_files.h>

#include "host/backdrop.h"
#include "host/bridge.h"
#include "host/linux/app_origin.h"
#include "host/png_encode.h"
#include "support/base64.h"
#include "support/log.h"

namespace tovk::host::linux_host {

namespace {

constexpr std::string_view kTarget = "tovk_lib";
constexpr const char *kHandlerName = "tovk";

// Answers a tovk:// request from the embedded files; anything else is a 404.
void serve_app_request(WebKitURISchemeRequest *request, gpointer) {
  const char *uri = webkit_uri_scheme_request_get_uri(request);
  const char *path = webkit_uri_scheme_request_get_path(request);
  std::optional<Asset> asset;
  if (uri && is_app_uri(uri))
    asset = find_asset(tovk_ui_files(), path ? path : "/");
  static constexpr std::string_view kNotFound = "Not found";
  const std::string_view body = asset ? asset->data : kNotFound;
  GInputStream *stream =
      g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  WebKitURISchemeResponse *response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, asset ? 200 : 404, asset ? "OK" : "Not Found");
  const std::string mime(asset ? asset->mime_type : "text/plain");
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  const std::string csp(kContentSecurityPolicy);
  soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  if (!asset)
    TOVK_LOG_WARN(kTarget, "No embedded file for {}", uri ? uri : "(no address)");
}

// Holds a page's pending answer until the program replies; answers with an error when the
// reply is dropped unanswered, so the page's promise always settles. The GObjects are only
// touched on the loop thread.
class PendingReply {
public:
  PendingReply(EventLoop &loop, WebKitScriptMessageReply *reply, JSCContext *context)
      : loop_(loop), reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingReply(const PendingReply &) = delete;
  PendingReply &operator=(const PendingReply &) = delete;
  ~PendingReply() {
    auto *reply = reply_;
    auto *context = context_;
    const bool answered = answered_;
    auto finish = [reply, context, answered] {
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

  // Loop thread.
  void answer(const std::string &text) {
    if (answered_)
      return;
    answered_ = true;
    send(reply_, context_, text);
  }

private:
  static void send(WebKitScriptMessageReply *reply, JSCContext *context, const std::string &text) {
    JSCValue *value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  }

  EventLoop &loop_;
  WebKitScriptMessageReply *reply_;
  JSCContext *context_;
  bool answered_ = false;
};

} // namespace

// ---- WebRuntime ---------------------------------------------------------------------

// The first window's view leads: every later view shares its web process (a related
// view), and later pages load only once the lead's page has loaded, so the first window
// the user sees is not slowed by pages that are hidden. A lead that never loads lets the
// others go after kLeadWait.
struct WebRuntime::Impl {
  WebKitWebContext *context = nullptr;
  WebKitUserScript *bridge_script = nullptr; // null when the build embeds no bridge
  bool console_to_stdout = false;

  static constexpr guint kLeadWaitMs = 5000;
  WebKitWebView *lead = nullptr; // weak: cleared when the view goes
  bool lead_loaded = false;
  guint lead_timer = 0;
  // Loads waiting for the lead; each checks that its window still exists.
  std::vector<std::function<void()>> waiting;

  void release_waiting() {
    lead_loaded = true;
    if (lead_timer) {
      g_source_remove(lead_timer);
      lead_timer = 0;
    }
    auto loads = std::exchange(waiting, {});
    for (auto &load : loads)
      load();
  }

  static gboolean on_lead_timeout(gpointer data) {
    auto *self = static_cast<Impl *>(data);
    self->lead_timer = 0;
    self->release_waiting();
    return G_SOURCE_REMOVE;
  }

  // Loop thread. Runs `load` now, or once the lead's page has loaded.
  void load_after_lead(std::function<void()> load) {
    if (lead_loaded || !lead) {
      load();
      return;
    }
    waiting.push_back(std::move(load));
    if (!lead_timer)
      lead_timer = g_timeout_add(kLeadWaitMs, &Impl::on_lead_timeout, this);
  }
};

WebRuntime::WebRuntime(const WebRuntimeOptions &options) : impl_(std::make_unique<Impl>()) {
  // Composited layers cost the shared web process about 200 MB (a GL context and a backing
  // store per layer, drawn in software where there is no GPU); these pages draw a few small
  // panels and animate little. The web process reads this at its start; a value the user
  // set wins. (Setting the policy on each view made the shared web process crash here.)
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
  WebKitWebsiteDataManager *data =
      webkit_website_data_manager_new("base-data-directory", options.data_dir.c_str(),
                                      "base-cache-directory", options.cache_dir.c_str(), nullptr);
  impl_->context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  impl_->console_to_stdout = options.console_to_stdout;

  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(impl_->context, scheme.c_str(), serve_app_request, nullptr,
                                         nullptr);
  // Secure: pages get a secure context (microphone, clipboard). CORS-enabled: module
  // scripts load from it.
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(impl_->context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  if (auto shim = find_asset(tovk_ui_files(), "bridge/shim.js")) {
    const std::string source(shim->data);
    const std::string pattern = std::string(kAppOrigin) + "/*";
    const char *allow[] = {pattern.c_str(), nullptr};
    // Only pages of the app origin get the bridge; the handler checks the origin again.
    impl_->bridge_script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  } else {
    TOVK_LOG_WARN(kTarget, "The embedded interface has no bridge script; pages cannot call the "
                           "program");
  }
}

WebRuntime::~WebRuntime() {
  if (impl_->lead_timer)
    g_source_remove(impl_->lead_timer);
  if (impl_->lead)
    g_object_remove_weak_pointer(G_OBJECT(impl_->lead), reinterpret_cast<gpointer *>(&impl_->lead));
  if (impl_->bridge_script)
    webkit_user_script_unref(impl_->bridge_script);
  if (impl_->context)
    g_object_unref(impl_->context);
}

// ---- WebWindow ----------------------------------------------------------------------

struct WebWindow::Impl {
  EventLoop &loop;
  std::string label;
  WebWindowHooks hooks;
  GtkWidget *window = nullptr;
  WebKitWebView *view = nullptr;
  WebKitUserContentManager *content = nullptr;
  gulong destroy_handler = 0;
  std::string foreign_allowed; // the one outside address a display test may load
  Size last_size{-1, -1};      // logical, as the last configure event gave them
  Point last_position{-1, -1};
  std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
  WebRuntime::Impl *runtime = nullptr;
  bool fixed = false; // the size is not the user's to change
  // A place asked for while the window was hidden, applied again when it is shown: GTK
  // brings a window back where it was last mapped, wherever it was moved meanwhile.
  std::optional<Point> place_on_show;
  bool center_on_show = false;

  Impl(EventLoop &l, std::string lbl, WebWindowHooks h)
      : loop(l), label(std::move(lbl)), hooks(std::move(h)) {}

  void fix_size(Size size) {
    GdkGeometry geometry{};
    geometry.min_width = geometry.max_width = size.width;
    geometry.min_height = geometry.max_height = size.height;
    gtk_window_set_geometry_hints(
        GTK_WINDOW(window), nullptr, &geometry,
        static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }

  void center_now() {
    GtkWindow *win = GTK_WINDOW(window);
    GdkDisplay *display = gtk_widget_get_display(window);
    GdkWindow *own = gtk_widget_get_window(window);
    GdkMonitor *monitor = own ? gdk_display_get_monitor_at_window(display, own) : nullptr;
    if (!monitor)
      monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
      monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
      return;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    int width = 0;
    int height = 0;
    gtk_window_get_size(win, &width, &height);
    gtk_window_move(win, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  }

  static gboolean on_message(WebKitUserContentManager *, JSCValue *value,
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
    EventLoop &loop = self->loop;
    CommandReply respond = [pending, &loop](std::expected<AnswerValue, std::string> answer) {
      std::string encoded = encode_answer(answer);
      if (loop.on_loop_thread())
        pending->answer(encoded);
      else
        loop.post([pending, encoded = std::move(encoded)] { pending->answer(encoded); });
    };
    if (self->hooks.on_command)
      self->hooks.on_command(std::move(*call), std::move(respond));
    else
      respond(std::unexpected(std::string("The program is not ready for commands yet.")));
    return TRUE;
  }

  // Pages never leave the app origin: other addresses are refused, not opened.
  static gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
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

  static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
    auto *self = static_cast<Impl *>(data);
    if (event == WEBKIT_LOAD_FINISHED)
      TOVK_LOG_DEBUG(kTarget, "Window {} loaded its page", self->label);
    if (event == WEBKIT_LOAD_FINISHED && self->runtime && self->runtime->lead == view &&
        !self->runtime->lead_loaded)
      self->runtime->release_waiting();
    if (event == WEBKIT_LOAD_FINISHED && self->hooks.on_event)
      self->hooks.on_event(WindowEventKind::page_loaded);
  }

  static gboolean on_load_failed(WebKitWebView *, WebKitLoadEvent, gchar *uri, GError *error,
                                 gpointer data) {
    TOVK_LOG_ERROR(kTarget, "Window {} could not load {}: {}", static_cast<Impl *>(data)->label,
                   uri ? uri : "", error ? error->message : "unknown error");
    return FALSE;
  }

  static void on_web_process_terminated(WebKitWebView *, WebKitWebProcessTerminationReason reason,
                                        gpointer data) {
    TOVK_LOG_ERROR(kTarget, "The web process of window {} ended ({})",
                   static_cast<Impl *>(data)->label,
                   reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated");
  }

  static WebPermission permission_kind(WebKitPermissionRequest *request) {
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

  static gboolean on_permission_request(WebKitWebView *view, WebKitPermissionRequest *request,
                                        gpointer data) {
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

  static gboolean on_configure(GtkWidget *widget, GdkEvent *, gpointer data) {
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

  static gboolean on_delete(GtkWidget *, GdkEvent *, gpointer data) {
    auto *self = static_cast<Impl *>(data);
    if (!self->hooks.on_event)
      return FALSE;
    return self->hooks.on_event(WindowEventKind::close_requested).prevent ? TRUE : FALSE;
  }

  static void on_destroy(GtkWidget *, gpointer data) {
    auto *self = static_cast<Impl *>(data);
    self->window = nullptr;
    self->view = nullptr;
    // The owner deletes this window in response; not from inside GTK's own signal.
    auto hook = self->hooks.on_destroyed;
    std::weak_ptr<std::atomic<bool>> alive = self->alive;
    if (hook)
      self->loop.post([hook, alive] {
        if (auto flag = alive.lock(); flag && *flag)
          hook();
      });
  }
};

WebWindow::WebWindow(WebRuntime &runtime, EventLoop &loop, const WindowDef &def,
                     WebWindowHooks hooks)
    : impl_(std::make_unique<Impl>(loop, def.label, std::move(hooks))) {
  Impl &d = *impl_;
  WebRuntime::Impl &rt = runtime.impl();

  d.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow *win = GTK_WINDOW(d.window);
  gtk_window_set_title(win, def.title.c_str());
  gtk_window_set_default_size(win, def.size.width, def.size.height);
  gtk_window_set_decorated(win, def.decorated ? TRUE : FALSE);
  // A fixed size is held by equal minimum and maximum hints: GTK sizes a window that is
  // merely not resizable to its page's natural height instead.
  d.fixed = !def.resizable && !def.fullscreen;
  if (d.fixed)
    d.fix_size(def.size);
  else
    gtk_window_set_resizable(win, def.resizable ? TRUE : FALSE);
  if (def.min_size && !d.fixed) {
    GdkGeometry geometry{};
    geometry.min_width = def.min_size->width;
    geometry.min_height = def.min_size->height;
    gtk_window_set_geometry_hints(win, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  if (def.position)
    gtk_window_move(win, def.position->x, def.position->y);
  else if (def.centred)
    gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  if (def.fullscreen)
    gtk_window_fullscreen(win);
  gtk_window_set_keep_above(win, def.always_on_top ? TRUE : FALSE);
  if (!def.focusable) {
    gtk_window_set_accept_focus(win, FALSE);
    gtk_window_set_focus_on_map(win, FALSE);
    gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  gtk_window_set_skip_taskbar_hint(win, def.skip_taskbar ? TRUE : FALSE);
  gtk_window_set_skip_pager_hint(win, def.skip_taskbar ? TRUE : FALSE);
  // Without a compositor the clear parts of a see-through window show black: such a window
  // stays opaque and its page is told so, to draw its panel edge to edge.
  const bool see_through =
      def.transparent && gdk_screen_is_composited(gtk_widget_get_screen(d.window));
  if (see_through) {
    if (GdkVisual *rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(d.window)))
      gtk_widget_set_visual(d.window, rgba);
    gtk_widget_set_app_paintable(d.window, TRUE);
  }
  // No compositor: the screen shows through only as the copy kept before the window came,
  // which the page gets as its background (the web view paints its clear parts black).
  std::string backdrop_css;
  if (def.transparent && !see_through)
    if (auto kept = backdrop_of(def.label))
      if (auto png = encode_png_rgba(kept->image))
        backdrop_css = "html{background:url(data:image/png;base64," +
                       base64::encode(std::span<const std::uint8_t>(*png)) +
                       ") 0 0/100vw 100vh no-repeat !important}";
  const bool clear_page = see_through || !backdrop_css.empty();

  d.content = webkit_user_content_manager_new();
  if (rt.bridge_script)
    webkit_user_content_manager_add_script(d.content, rt.bridge_script);
  if (!backdrop_css.empty()) {
    WebKitUserStyleSheet *backdrop =
        webkit_user_style_sheet_new(backdrop_css.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                    WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(d.content, backdrop);
    webkit_user_style_sheet_unref(backdrop);
  }
  if (def.transparent && !clear_page) {
    WebKitUserScript *opaque =
        webkit_user_script_new("document.documentElement.setAttribute('data-opaque-window', '');",
                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(d.content, opaque);
    webkit_user_script_unref(opaque);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(d.content, kHandlerName,
                                                                         nullptr);
  g_signal_connect(d.content, "script-message-with-reply-received::tovk",
                   G_CALLBACK(&Impl::on_message), &d);

  d.runtime = &rt;
  // Views related to the lead share its web process.
  d.view = WEBKIT_WEB_VIEW(rt.lead ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", rt.lead,
                                                  "user-content-manager", d.content, nullptr)
                                   : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", rt.context,
                                                  "user-content-manager", d.content, nullptr));
  WebKitSettings *settings = webkit_web_view_get_settings(d.view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              rt.console_to_stdout ? TRUE : FALSE);
  if (clear_page) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(d.view, &clear);
  }
  g_signal_connect(d.view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), &d);
  g_signal_connect(d.view, "load-changed", G_CALLBACK(&Impl::on_load_changed), &d);
  g_signal_connect(d.view, "load-failed", G_CALLBACK(&Impl::on_load_failed), &d);
  g_signal_connect(d.view, "permission-request", G_CALLBACK(&Impl::on_permission_request), &d);
  g_signal_connect(d.view, "web-process-terminated", G_CALLBACK(&Impl::on_web_process_terminated),
                   &d);
  gtk_container_add(GTK_CONTAINER(d.window), GTK_WIDGET(d.view));
  gtk_widget_show(GTK_WIDGET(d.view));

  g_signal_connect(d.window, "delete-event", G_CALLBACK(&Impl::on_delete), &d);
  g_signal_connect(d.window, "configure-event", G_CALLBACK(&Impl::on_configure), &d);
  d.destroy_handler = g_signal_connect(d.window, "destroy", G_CALLBACK(&Impl::on_destroy), &d);

  const std::string url = app_url(def.route);
  if (!rt.lead) {
    // The lead loads at once; the others wait for it.
    rt.lead = d.view;
    g_object_add_weak_pointer(G_OBJECT(d.view), reinterpret_cast<gpointer *>(&rt.lead));
    webkit_web_view_load_uri(d.view, url.c_str());
    return;
  }
  std::weak_ptr<std::atomic<bool>> alive = d.alive;
  Impl *self = &d;
  rt.load_after_lead([alive, self, url] {
    if (auto flag = alive.lock(); flag && *flag && self->view)
      webkit_web_view_load_uri(self->view, url.c_str());
  });
}

WebWindow::~WebWindow() {
  Impl &d = *impl_;
  *d.alive = false;
  if (d.window) {
    g_signal_handler_disconnect(d.window, d.destroy_handler);
    gtk_widget_destroy(d.window);
  }
  if (d.content) {
    g_signal_handlers_disconnect_by_data(d.content, &d);
    g_object_unref(d.content);
  }
}

void WebWindow::show() {
  Impl &d = *impl_;
  if (!d.window)
    return;
  const bool was_visible = gtk_widget_get_visible(d.window);
  if (!was_visible && d.place_on_show)
    gtk_window_move(GTK_WINDOW(d.window), d.place_on_show->x, d.place_on_show->y);
  gtk_widget_show(d.window);
  if (!was_visible) {
    // Once mapped the request goes to the server as it stands.
    if (d.place_on_show)
      gtk_window_move(GTK_WINDOW(d.window), d.place_on_show->x, d.place_on_show->y);
    else if (d.center_on_show)
      d.center_now();
  }
  d.place_on_show.reset();
  d.center_on_show = false;
}

void WebWindow::focus() {
  GtkWidget *window = impl_->window;
  if (!window)
    return;
  // Left to itself the toolkit stamps the request with the last input event it saw; a
  // shortcut caught outside it (the voice key) leaves that behind every focus change since,
  // and the server or the window manager ignores a request older than those. The server's
  // time now is what the user's key press asks for.
  GdkWindow *gdk = gtk_widget_get_window(window);
  if (gdk && GDK_IS_X11_WINDOW(gdk)) {
    gdk_window_set_events(
        gdk, static_cast<GdkEventMask>(gdk_window_get_events(gdk) | GDK_PROPERTY_CHANGE_MASK));
    gtk_window_present_with_time(GTK_WINDOW(window), gdk_x11_get_server_time(gdk));
    return;
  }
  gtk_window_present(GTK_WINDOW(window));
}

void WebWindow::minimize() {
  if (impl_->window)
    gtk_window_iconify(GTK_WINDOW(impl_->window));
}

void WebWindow::unminimize() {
  if (impl_->window)
    gtk_window_deiconify(GTK_WINDOW(impl_->window));
}

// The page's request arrives after its button press was handled, so there is no press
// event to hand over: the move starts at the pointer's place and ends at the release.
void WebWindow::start_dragging() {
  GtkWidget *window = impl_->window;
  if (!window || !gtk_widget_get_realized(window))
    return;
  GdkSeat *seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
  GdkDevice *pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer)
    return;
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window), GDK_BUTTON_PRIMARY, x, y,
                             gtk_get_current_event_time());
}

void WebWindow::toggle_maximize() {
  if (!impl_->window)
    return;
  GtkWindow *window = GTK_WINDOW(impl_->window);
  if (gtk_window_is_maximized(window))
    gtk_window_unmaximize(window);
  else
    gtk_window_maximize(window);
}

bool WebWindow::maximized() const {
  return impl_->window && gtk_window_is_maximized(GTK_WINDOW(impl_->window));
}

void WebWindow::set_theme(std::optional<WindowTheme> theme) {
  GtkSettings *settings = impl_->window ? gtk_widget_get_settings(impl_->window) : nullptr;
  if (!settings)
    return;
  // Without a choice the desktop's own preference (the property's default) applies.
  const gboolean dark = theme == WindowTheme::dark ? TRUE : FALSE;
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

void WebWindow::center() {
  Impl &d = *impl_;
  if (!d.window)
    return;
  d.center_now();
  if (!gtk_widget_get_visible(d.window)) {
    d.center_on_show = true;
    d.place_on_show.reset();
  }
}

void WebWindow::resize(Size size) {
  Impl &d = *impl_;
  if (!d.window)
    return;
  if (d.fixed)
    d.fix_size(size);
  gtk_window_resize(GTK_WINDOW(d.window), size.width, size.height);
}

void WebWindow::move(Point position) {
  Impl &d = *impl_;
  if (!d.window)
    return;
  gtk_window_move(GTK_WINDOW(d.window), position.x, position.y);
  if (!gtk_widget_get_visible(d.window)) {
    d.place_on_show = position;
    d.center_on_show = false;
  }
}

Size WebWindow::size() const {
  Size out;
  if (impl_->window)
    gtk_window_get_size(GTK_WINDOW(impl_->window), &out.width, &out.height);
  return out;
}

Point WebWindow::position() const {
  Point out;
  if (impl_->window)
    gtk_window_get_position(GTK_WINDOW(impl_->window), &out.x, &out.y);
  return out;
}

int WebWindow::scale_factor() const {
  return impl_->window ? gtk_widget_get_scale_factor(impl_->window) : 1;
}

void WebWindow::set_permission_handler(PermissionHandler handler) {
  impl_->hooks.on_permission = std::move(handler);
}

void WebWindow::load_foreign_page_for_tests(const std::string &html, const std::string &base_uri) {
  if (!impl_->view)
    return;
  impl_->foreign_allowed = base_uri;
  webkit_web_view_load_html(impl_->view, html.c_str(), base_uri.c_str());
}

void WebWindow::hide() {
  if (impl_->window)
    gtk_widget_hide(impl_->window);
}

bool WebWindow::visible() const {
  return impl_->window && gtk_widget_get_visible(impl_->window);
}

void WebWindow::run_script(const std::string &script) {
  if (!impl_->view)
    return;
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

void WebWindow::call_async(const std::string &body,
                           std::function<void(bool ok, std::string text)> done) {
  if (!impl_->view) {
    done(false, "The window is gone.");
    return;
  }
  auto *callback = new std::function<void(bool, std::string)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      impl_->view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
      nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        std::unique_ptr<std::function<void(bool, std::string)>> cb(
            static_cast<std::function<void(bool, std::string)> *>(data));
        GError *error = nullptr;
        JSCValue *value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          std::string message = error ? error->message : "unknown error";
          if (error)
            g_error_free(error);
          (*cb)(false, std::move(message));
          return;
        }
        gchar *text = jsc_value_to_string(value);
        std::string out = text ? text : "";
        g_free(text);
        g_object_unref(value);
        (*cb)(true, std::move(out));
      },
      callback);
}

} // namespace tovk::host::linux_host
