#include "host/linux/web_window_p.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include <fmt/format.h>
#include <gdk/gdkx.h>

#include "host/backdrop.h"
#include "host/linux/app_origin.h"
#include "host/png_encode.h"
#include "support/base64.h"

namespace tovk::host::linux_host {

namespace {

// A fixed size is held by equal minimum and maximum hints: GTK sizes a window that is
// merely not resizable to its page's natural height instead.
void fix_window_size(GtkWindow *window, Size size) {
  GdkGeometry geometry{};
  geometry.min_width = geometry.max_width = size.width;
  geometry.min_height = geometry.max_height = size.height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

bool fixed_size(const WindowDef &def) {
  return !def.resizable && !def.fullscreen;
}

// The toplevel as `def` describes it, hidden and empty.
GtkWidget *new_window(const WindowDef &def) {
  GtkWidget *widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow *win = GTK_WINDOW(widget);
  gtk_window_set_title(win, def.title.c_str());
  gtk_window_set_default_size(win, def.size.width, def.size.height);
  gtk_window_set_decorated(win, def.decorated ? TRUE : FALSE);
  const bool fixed = fixed_size(def);
  if (fixed)
    fix_window_size(win, def.size);
  else
    gtk_window_set_resizable(win, def.resizable ? TRUE : FALSE);
  if (def.min_size && !fixed) {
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
  return widget;
}

// Without a compositor the clear parts of a see-through window show black: such a window
// stays opaque and its page is told so, to draw its panel edge to edge. A window with a
// copy of the screen kept for it stays opaque too and draws that copy: a web view painting
// see-through over the screen leaves the marks of what moved and darkens where its
// half-clear fill is drawn again. Whether `window` was made see-through.
bool make_see_through(GtkWidget *window, const WindowDef &def) {
  if (!def.transparent || !gdk_screen_is_composited(gtk_widget_get_screen(window)) ||
      backdrop_of(def.label))
    return false;
  if (GdkVisual *rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
    gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  // Each frame starts clear: the page's half-clear fill drawn over the last frame's would
  // darken wherever the page repaints and keep the marks of what changed.
  g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *cr, gpointer) -> gboolean {
                     cairo_save(cr);
                     cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                     cairo_set_source_rgba(cr, 0, 0, 0, 0);
                     cairo_paint(cr);
                     cairo_restore(cr);
                     return FALSE;
                   }),
                   nullptr);
  return true;
}

// The screen shows through as the copy kept before the window came, which the page gets
// as its background (the web view paints its clear parts black). Empty when there is none
// to give.
std::string backdrop_css(const WindowDef &def, bool see_through) {
  if (!def.transparent || see_through)
    return {};
  auto kept = backdrop_of(def.label);
  if (!kept)
    return {};
  auto png = encode_png_rgba(kept->image);
  if (!png)
    return {};
  const BackdropPlacement at = place_backdrop(kept->screen, def.position);
  return fmt::format("html{{background:url(data:image/png;base64,{}) {}px {}px/{}px {}px "
                     "no-repeat !important}}",
                     base64::encode(std::span<const std::uint8_t>(*png)), at.left, at.top, at.width,
                     at.height);
}

// The window's copy of the screen under the page, if it has one.
void add_backdrop(WebKitUserContentManager *content, const std::string &backdrop) {
  if (backdrop.empty())
    return;
  WebKitUserStyleSheet *sheet =
      webkit_user_style_sheet_new(backdrop.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}

// The page's scripts and styles: the bridge, the backdrop, and the opaque mark.
WebKitUserContentManager *new_content(const WebRuntime::Impl &rt, const WindowDef &def,
                                      const std::string &backdrop, bool clear_page) {
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  if (rt.bridge_script)
    webkit_user_content_manager_add_script(content, rt.bridge_script);
  add_backdrop(content, backdrop);
  if (def.transparent && !clear_page) {
    WebKitUserScript *opaque =
        webkit_user_script_new("document.documentElement.setAttribute('data-opaque-window', '');",
                               WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, opaque);
    webkit_user_script_unref(opaque);
  }
  return content;
}

// Views related to the lead share its web process.
WebKitWebView *new_view(const WebRuntime::Impl &rt, WebKitUserContentManager *content,
                        bool clear_page) {
  WebKitWebView *view =
      WEBKIT_WEB_VIEW(rt.lead ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", rt.lead,
                                             "user-content-manager", content, nullptr)
                              : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", rt.context,
                                             "user-content-manager", content, nullptr));
  WebKitSettings *settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              rt.console_to_stdout ? TRUE : FALSE);
  if (clear_page) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  return view;
}

} // namespace

void WebWindow::Impl::fix_size(Size size) {
  fix_window_size(GTK_WINDOW(window), size);
}

void WebWindow::Impl::center_now() {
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

WebWindow::WebWindow(WebRuntime &runtime, EventLoop &loop, const WindowDef &def,
                     WebWindowHooks hooks)
    : impl_(std::make_unique<Impl>(loop, def.label, std::move(hooks))) {
  Impl &d = *impl_;
  WebRuntime::Impl &rt = runtime.impl();
  d.runtime = &rt;
  d.window = new_window(def);
  d.fixed = fixed_size(def);
  const bool see_through = make_see_through(d.window, def);
  const std::string backdrop = backdrop_css(def, see_through);
  const bool clear_page = see_through || !backdrop.empty();
  d.keeps_page = def.page_outlives_window;
  if (auto kept = d.keeps_page ? rt.take_kept(def.label) : std::nullopt) {
    d.take_up(*kept, def, backdrop, clear_page);
    return;
  }
  d.content = new_content(rt, def, backdrop, clear_page);
  d.view = new_view(rt, d.content, clear_page);
  gtk_container_add(GTK_CONTAINER(d.window), GTK_WIDGET(d.view));
  gtk_widget_show(GTK_WIDGET(d.view));
  d.connect_signals();

  const std::string url = app_url(def.route);
  if (def.page_on_first_show && rt.lead) {
    d.url_on_show = url;
    return;
  }
  if (!rt.lead) {
    // The lead loads at once; the others wait for it.
    rt.set_lead(d.view);
    d.is_lead = true;
    webkit_web_view_load_uri(d.view, url.c_str());
    return;
  }
  d.load_after_lead(url);
}

void WebWindow::Impl::take_up(const WebRuntime::Impl::KeptPage &page, const WindowDef &def,
                              const std::string &backdrop, bool clear_page) {
  content = page.content;
  view = page.view;
  // This window's copy of the screen replaces the last one's; the page is already loaded,
  // so its marks are set on it directly.
  webkit_user_content_manager_remove_all_style_sheets(content);
  add_backdrop(content, backdrop);
  const GdkRGBA clear{0, 0, 0, 0};
  const GdkRGBA white{1, 1, 1, 1};
  webkit_web_view_set_background_color(view, clear_page ? &clear : &white);
  if (def.transparent) {
    const std::string mark = fmt::format(
        "document.documentElement.toggleAttribute('data-opaque-window', {});",
        clear_page ? "false" : "true");
    webkit_web_view_evaluate_javascript(view, mark.c_str(), static_cast<gssize>(mark.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_object_unref(view); // the window holds it now
  gtk_widget_show(GTK_WIDGET(view));
  page_ready = true;
  connect_signals(true);
}

void WebWindow::Impl::keep_page() {
  if (!keeps_page || !view || !page_ready || page_ended || !runtime)
    return;
  g_signal_handlers_disconnect_by_data(view, this);
  g_signal_handlers_disconnect_by_data(content, this);
  g_object_ref(view);
  gtk_container_remove(GTK_CONTAINER(window), GTK_WIDGET(view));
  runtime->keep(label, {std::exchange(view, nullptr), std::exchange(content, nullptr)});
}

void WebWindow::Impl::load_after_lead(const std::string &url) {
  runtime->load_after_lead(life, [self = this, url] {
    if (self->view)
      webkit_web_view_load_uri(self->view, url.c_str());
  });
}

WebWindow::~WebWindow() {
  Impl &d = *impl_;
  d.life.reset();
  if (d.show_bound != 0)
    g_source_remove(d.show_bound);
  if (d.window) {
    g_signal_handler_disconnect(d.window, d.destroy_handler);
    d.keep_page();
    gtk_widget_destroy(d.window);
  }
  if (d.content) {
    g_signal_handlers_disconnect_by_data(d.content, &d);
    g_object_unref(d.content);
  }
}

// WebKit draws a view whose page has not painted yet by waiting for the page's first picture,
// up to half a second, with the program's whole loop held (every window frozen). So a window
// asked to show while its page still loads (one loaded on its first show, the region
// overlay) is mapped when the page has loaded, or at this bound if it never does (a loaded
// machine can take over a second to load one). The lead, the main window, shows at once at
// start: there is nothing else to freeze yet.
constexpr guint kShowBoundMs = 5000;

void WebWindow::show() {
  Impl &d = *impl_;
  if (!d.window)
    return;
  if (!d.url_on_show.empty())
    d.load_after_lead(std::exchange(d.url_on_show, {}));
  // Shown, its page no longer waits for the lead's.
  if (d.runtime)
    d.runtime->load_now(d.life.get());
  if (!d.page_ready && !d.is_lead && !gtk_widget_get_visible(d.window)) {
    d.show_pending = true;
    if (d.show_bound == 0)
      d.show_bound = g_timeout_add(
          kShowBoundMs,
          [](gpointer data) -> gboolean {
            auto *self = static_cast<Impl *>(data);
            self->show_bound = 0;
            self->end_pending_show();
            return G_SOURCE_REMOVE;
          },
          &d);
    return;
  }
  d.show_now();
}

void WebWindow::Impl::show_now() {
  const bool was_visible = gtk_widget_get_visible(window);
  if (!was_visible && place_on_show)
    gtk_window_move(GTK_WINDOW(window), place_on_show->x, place_on_show->y);
  gtk_widget_show(window);
  if (!was_visible) {
    // Once mapped the request goes to the server as it stands.
    if (place_on_show)
      gtk_window_move(GTK_WINDOW(window), place_on_show->x, place_on_show->y);
    else if (center_on_show)
      center_now();
  }
  place_on_show.reset();
  center_on_show = false;
}

void WebWindow::Impl::end_pending_show() {
  if (show_bound != 0) {
    g_source_remove(show_bound);
    show_bound = 0;
  }
  if (!window || !std::exchange(show_pending, false))
    return;
  show_now();
  if (std::exchange(focus_pending, false))
    focus_now();
}

void WebWindow::focus() {
  Impl &d = *impl_;
  if (!d.window)
    return;
  if (d.show_pending) {
    d.focus_pending = true; // presenting would map it now
    return;
  }
  d.focus_now();
}

void WebWindow::Impl::focus_now() {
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
  Impl &d = *impl_;
  d.show_pending = false;
  d.focus_pending = false;
  if (d.window)
    gtk_widget_hide(d.window);
}

bool WebWindow::visible() const {
  return impl_->window && (impl_->show_pending || gtk_widget_get_visible(impl_->window));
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
