// The clipboard's text through GTK (the CLIPBOARD selection), always touched on the loop
// thread. Other threads hop there and wait with a bound; the loop thread itself spins its
// own context until the owner answers, as gtk_clipboard_wait_for_text does, but bounded.
#include <chrono>
#include <future>
#include <memory>

#include <gtk/gtk.h>

#include "host/platform.h"

namespace tovk::host {

namespace {

using Reply = std::optional<std::string>; // none: the clipboard holds no text
using Promise = std::promise<Reply>;

constexpr std::string_view kNoText = "The clipboard holds no text.";
constexpr std::string_view kNoAnswer = "The clipboard did not answer in time.";
constexpr std::string_view kGone = "The clipboard is not available: the program is closing.";

void on_text(GtkClipboard *, const gchar *text, gpointer data) {
  std::unique_ptr<std::shared_ptr<Promise>> promise(static_cast<std::shared_ptr<Promise> *>(data));
  (*promise)->set_value(text ? Reply(std::string(text)) : Reply());
}

void request_text(std::shared_ptr<Promise> promise) {
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_request_text(clipboard, on_text, new std::shared_ptr<Promise>(std::move(promise)));
}

void provide_text(GtkClipboard *, GtkSelectionData *selection, guint, gpointer data) {
  const auto *text = static_cast<const std::string *>(data);
  gtk_selection_data_set_text(selection, text->data(), static_cast<gint>(text->size()));
}

void forget_text(GtkClipboard *, gpointer data) {
  delete static_cast<std::string *>(data);
}

std::expected<void, std::string> set_text_now(std::string text) {
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  GtkTargetList *list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry *targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  auto *owned = new std::string(std::move(text));
  const gboolean taken = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count),
                                                     provide_text, forget_text, owned);
  if (taken)
    gtk_clipboard_set_can_store(clipboard, targets, count); // a clipboard manager may keep it
  gtk_target_table_free(targets, count);
  if (!taken) {
    delete owned;
    return std::unexpected(std::string("Could not take over the clipboard."));
  }
  return {};
}

gboolean wake(gpointer) {
  return G_SOURCE_REMOVE;
}

class GtkTextClipboard final : public Clipboard {
public:
  GtkTextClipboard(EventLoop &loop, std::chrono::milliseconds bound) : loop_(loop), bound_(bound) {}

protected:
  std::expected<std::string, std::string> do_read_text() override {
    auto promise = std::make_shared<Promise>();
    auto future = promise->get_future();
    const bool on_loop = loop_.on_loop_thread();
    if (on_loop) {
      request_text(std::move(promise));
      const auto deadline = std::chrono::steady_clock::now() + bound_;
      // The timer only wakes the iteration below at the deadline.
      GSource *timer = g_timeout_source_new(static_cast<guint>(bound_.count()));
      g_source_set_callback(timer, wake, nullptr, nullptr);
      g_source_attach(timer, nullptr);
      while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
             std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, TRUE);
      g_source_destroy(timer);
      g_source_unref(timer);
    } else {
      // A task dropped unrun (the loop ended) breaks the promise.
      loop_.post([promise = std::move(promise)]() mutable { request_text(std::move(promise)); });
    }
    if (future.wait_for(on_loop ? std::chrono::milliseconds(0) : bound_) !=
        std::future_status::ready)
      return std::unexpected(std::string(kNoAnswer));
    try {
      Reply reply = future.get();
      if (!reply)
        return std::unexpected(std::string(kNoText));
      return std::move(*reply);
    } catch (const std::future_error &) {
      return std::unexpected(std::string(kGone));
    }
  }

  std::expected<void, std::string> do_write_text(std::string_view text) override {
    if (loop_.on_loop_thread())
      return set_text_now(std::string(text));
    auto promise = std::make_shared<std::promise<std::expected<void, std::string>>>();
    auto future = promise->get_future();
    loop_.post([promise, text = std::string(text)]() mutable {
      promise->set_value(set_text_now(std::move(text)));
    });
    if (future.wait_for(bound_) != std::future_status::ready)
      return std::unexpected(std::string(kNoAnswer));
    try {
      return future.get();
    } catch (const std::future_error &) {
      return std::unexpected(std::string(kGone));
    }
  }

private:
  EventLoop &loop_;
  std::chrono::milliseconds bound_;
};

} // namespace

std::unique_ptr<Clipboard> make_platform_clipboard(EventLoop &loop,
                                                   std::chrono::milliseconds read_bound) {
  return std::make_unique<GtkTextClipboard>(loop, read_bound);
}

} // namespace tovk::host
