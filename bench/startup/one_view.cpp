// The yardstick of the start-up benchmark: a plain WebKitGTK program with one window and
// one web view, nothing of Tovra's. Its page tells the program it runs through a script
// message, and the program then writes "ready" to $BENCH_REPORT, as Tovra's smoke report
// does once its main page has answered.
#include <cstdio>
#include <cstdlib>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char *kPage = R"(<!doctype html><html><head><meta charset="utf-8">
<title>One view</title></head><body><h1>One view</h1><p>A plain page.</p>
<script>window.webkit.messageHandlers.bench.postMessage("ready");</script></body></html>)";

void on_ready(WebKitUserContentManager *, WebKitJavascriptResult *, gpointer) {
  static bool written = false;
  if (written)
    return;
  written = true;
  if (const char *report = std::getenv("BENCH_REPORT"))
    if (FILE *f = std::fopen(report, "w")) {
      std::fputs("ready\n", f);
      std::fclose(f);
    }
}

} // namespace

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "One View Baseline");
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_ready), nullptr);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
