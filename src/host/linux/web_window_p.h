#pragma once
// The state behind one WebWindow and the GTK and WebKit signals that drive it. Loop thread.
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "host/linux/web_runtime_p.h"
#include "host/linux/web_window.h"

namespace tovk::host::linux_host {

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
  // Held only here: calls posted for this window expire with it. Never owns.
  std::shared_ptr<const Impl> life{this, [](const Impl *) {}};
  WebRuntime::Impl *runtime = nullptr;
  bool fixed = false; // the size is not the user's to change
  // A place asked for while the window was hidden, applied again when it is shown: GTK
  // brings a window back where it was last mapped, wherever it was moved meanwhile.
  std::optional<Point> place_on_show;
  bool center_on_show = false;
  std::string url_on_show; // the page, while it waits for the window's first show
  bool is_lead = false;
  bool page_ready = false; // the page has finished loading once
  bool page_ended = false; // its web process ended: nothing to keep
  bool keeps_page = false; // the loaded page goes to the runtime when the window is destroyed
  // A show (and focus) asked for before the page was ready, done when it is or at the bound.
  bool show_pending = false;
  bool focus_pending = false;
  guint show_bound = 0;

  Impl(EventLoop &l, std::string lbl, WebWindowHooks h)
      : loop(l), label(std::move(lbl)), hooks(std::move(h)) {}

  void fix_size(Size size);
  // Puts a kept page in this new window, with this window's copy of the screen under it.
  void take_up(const WebRuntime::Impl::KeptPage &page, const WindowDef &def,
               const std::string &backdrop, bool clear_page);
  // Loads `url` once the lead page has loaded (at once if it has).
  void load_after_lead(const std::string &url);
  void center_now();
  // Maps the window now, where it was asked to be.
  void show_now();
  void focus_now();
  // The pending show and focus, if any, now.
  void end_pending_show();

  // Connects the handlers below to the content manager, the view and the window; a kept
  // page's content manager already has the command handler.
  void connect_signals(bool handler_registered = false);
  // Takes the view out of the window and gives its page to the runtime, if it may be kept.
  void keep_page();

  static gboolean on_message(WebKitUserContentManager *, JSCValue *value,
                             WebKitScriptMessageReply *reply, gpointer data);
  static gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision,
                                   WebKitPolicyDecisionType type, gpointer data);
  static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data);
  static gboolean on_load_failed(WebKitWebView *, WebKitLoadEvent, gchar *uri, GError *error,
                                 gpointer data);
  static void on_web_process_terminated(WebKitWebView *, WebKitWebProcessTerminationReason reason,
                                        gpointer data);
  static WebPermission permission_kind(WebKitPermissionRequest *request);
  static gboolean on_permission_request(WebKitWebView *view, WebKitPermissionRequest *request,
                                        gpointer data);
  static gboolean on_configure(GtkWidget *widget, GdkEvent *, gpointer data);
  static gboolean on_delete(GtkWidget *, GdkEvent *, gpointer data);
  static void on_destroy(GtkWidget *, gpointer data);
};

} // namespace tovk::host::linux_host
