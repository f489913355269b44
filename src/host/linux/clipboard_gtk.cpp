// The clipboard's text through GTK (the CLIPBOARD selection, and PRIMARY for what one
// application holds selected), always touched on the loop thread. Other threads hop there and wait
// with a bound; the loop thread itself spins its own context until the owner answers, as
// gtk_clipboard_wait_for_text does, but bounded. The bound is the owner's, for each answer: the
// time this program's own loop takes to pick a call up (busy on a loaded machine) does not
// count, and a snapshot, which asks for every form one after the other, gives the owner its
// bound again with each form it hands over.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <xcb/xcb.h>

#include "host/platform.h"
#include "support/log.h"

namespace tovk::host {

namespace {

using Reply = std::optional<std::string>; // none: the clipboard holds no text
using Promise = std::promise<Reply>;

constexpr std::string_view kNoText = "The clipboard holds no text.";
constexpr std::string_view kNoAnswer = "The clipboard did not answer in time.";
constexpr std::string_view kGone = "The clipboard is not available: the program is closing.";
// How long a call may wait for this program's own loop to start it.
constexpr auto kLoopPickUp = std::chrono::seconds(10);
// How often a thread waiting for an owner looks whether the program is ending.
constexpr auto kGiveUpCheck = std::chrono::milliseconds(25);
// The longest an owner answering form after form may keep a snapshot going.
constexpr auto kWholeSnapshot = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

constexpr std::string_view kTarget = "tovk_lib::clipboard";

// When the owner last answered a call that asks it more than once.
class Answered {
public:
  void now() {
    at_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_relaxed);
  }
  unsigned count() const { return count_.load(std::memory_order_relaxed); }
  Clock::time_point last() const {
    return Clock::time_point(Clock::duration(at_.load(std::memory_order_relaxed)));
  }

private:
  std::atomic<Clock::rep> at_{Clock::time_point::min().time_since_epoch().count()};
  std::atomic<unsigned> count_{0};
};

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
  return G_SOURCE_CONTINUE;
}

// ---- The PRIMARY selection of one application ----------------------------------------

// The bits of an X resource id that name the connection that made it: every window one
// client makes carries the same ones, its hidden selection owner included. The server
// gives each client the mask when it connects; an own short connection asks once.
unsigned long x_client_bits(const char *display_name) {
  static const unsigned long bits = [display_name] {
    unsigned long b = 0;
    xcb_connection_t *c = xcb_connect(display_name, nullptr);
    if (c != nullptr && xcb_connection_has_error(c) == 0)
      b = ~static_cast<unsigned long>(xcb_get_setup(c)->resource_id_mask);
    if (c != nullptr)
      xcb_disconnect(c);
    return b;
  }();
  return bits;
}

// Whether the application that made `target` owns PRIMARY now: a selection another program
// left behind is not the one the user means.
bool target_owns_primary(NativeWindow target) {
  GdkDisplay *display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
    return false;
  Display *x = GDK_DISPLAY_XDISPLAY(display);
  const Window owner = XGetSelectionOwner(x, XA_PRIMARY);
  const unsigned long bits = x_client_bits(DisplayString(x));
  return owner != None && bits != 0 && (owner & bits) == (static_cast<Window>(target) & bits);
}

void request_primary_of(NativeWindow target, std::shared_ptr<Promise> promise) {
  if (!target_owns_primary(target)) {
    promise->set_value(Reply());
    return;
  }
  gtk_clipboard_request_text(gtk_clipboard_get(GDK_SELECTION_PRIMARY), on_text,
                             new std::shared_ptr<Promise>(std::move(promise)));
}

// ---- Snapshots: every target the owner offers, read one after the other ---------------

using SnapshotPromise = std::promise<ClipboardSnapshot>;

// Targets that describe the selection rather than carry its contents.
bool is_meta_target(const std::string &name) {
  static constexpr std::string_view kMeta[] = {"TARGETS",          "TIMESTAMP", "MULTIPLE",
                                               "SAVE_TARGETS",     "DELETE",    "INSERT_PROPERTY",
                                               "INSERT_SELECTION", "SAVE_FILES"};
  for (std::string_view m : kMeta)
    if (name == m)
      return true;
  return false;
}

// A snapshot keeps no more than this; an owner offering more (a huge image in many forms)
// gets the forms that fit.
constexpr std::size_t kSnapshotLimit = 64u << 20;

struct SnapshotRead {
  std::shared_ptr<SnapshotPromise> promise;
  std::shared_ptr<Answered> answered;
  std::vector<GdkAtom> pending;
  ClipboardSnapshot snapshot;
  std::size_t bytes = 0;
};

void read_next_target(std::unique_ptr<SnapshotRead> read);

void on_contents(GtkClipboard *, GtkSelectionData *selection, gpointer data) {
  std::unique_ptr<SnapshotRead> read(static_cast<SnapshotRead *>(data));
  read->answered->now();
  const gint length = selection ? gtk_selection_data_get_length(selection) : -1;
  if (length >= 0) {
    const std::size_t n = static_cast<std::size_t>(length);
    if (read->bytes + n <= kSnapshotLimit) {
      ClipboardFormat format;
      gchar *target = gdk_atom_name(gtk_selection_data_get_target(selection));
      gchar *type = gdk_atom_name(gtk_selection_data_get_data_type(selection));
      format.name = target ? target : "";
      format.type = type ? type : "";
      g_free(target);
      g_free(type);
      format.unit_bits = gtk_selection_data_get_format(selection);
      const guchar *bytes = gtk_selection_data_get_data(selection);
      if (bytes != nullptr)
        format.data.assign(reinterpret_cast<const char *>(bytes), n);
      read->bytes += n;
      read->snapshot.formats.push_back(std::move(format));
    }
  }
  read_next_target(std::move(read));
}

void read_next_target(std::unique_ptr<SnapshotRead> read) {
  if (read->pending.empty()) {
    read->promise->set_value(std::move(read->snapshot));
    return;
  }
  GdkAtom target = read->pending.back();
  read->pending.pop_back();
  gtk_clipboard_request_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), target, on_contents,
                                 read.release());
}

void on_targets(GtkClipboard *, GdkAtom *atoms, gint count, gpointer data) {
  std::unique_ptr<SnapshotRead> read(static_cast<SnapshotRead *>(data));
  read->answered->now();
  // Read in the order offered: pending is taken from the back.
  for (gint i = count - 1; i >= 0; --i) {
    gchar *name = gdk_atom_name(atoms[i]);
    const bool meta = name == nullptr || is_meta_target(name);
    g_free(name);
    if (!meta)
      read->pending.push_back(atoms[i]);
  }
  read_next_target(std::move(read));
}

void request_snapshot(std::shared_ptr<SnapshotPromise> promise,
                      std::shared_ptr<Answered> answered) {
  auto read = std::make_unique<SnapshotRead>();
  read->promise = std::move(promise);
  read->answered = std::move(answered);
  gtk_clipboard_request_targets(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), on_targets,
                                read.release());
}

void provide_format(GtkClipboard *, GtkSelectionData *selection, guint info, gpointer data) {
  const auto *snapshot = static_cast<const ClipboardSnapshot *>(data);
  if (info >= snapshot->formats.size())
    return;
  const ClipboardFormat &f = snapshot->formats[info];
  const int unit = f.unit_bits == 16 || f.unit_bits == 32 ? f.unit_bits : 8;
  // The bytes as GTK handed them over (32-bit units as longs); the length is in bytes.
  gtk_selection_data_set(selection, gdk_atom_intern(f.type.c_str(), FALSE), unit,
                         reinterpret_cast<const guchar *>(f.data.data()),
                         static_cast<gint>(f.data.size()));
}

void forget_snapshot(GtkClipboard *, gpointer data) {
  delete static_cast<ClipboardSnapshot *>(data);
}

std::expected<void, std::string> restore_now(const ClipboardSnapshot &snapshot) {
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (snapshot.formats.empty()) {
    gtk_clipboard_clear(clipboard);
    return {};
  }
  std::vector<GtkTargetEntry> targets;
  targets.reserve(snapshot.formats.size());
  for (std::size_t i = 0; i < snapshot.formats.size(); ++i)
    targets.push_back(GtkTargetEntry{const_cast<gchar *>(snapshot.formats[i].name.c_str()), 0,
                                     static_cast<guint>(i)});
  auto *owned = new ClipboardSnapshot(snapshot);
  const gboolean taken =
      gtk_clipboard_set_with_data(clipboard, targets.data(), static_cast<guint>(targets.size()),
                                  provide_format, forget_snapshot, owned);
  if (!taken) {
    delete owned;
    return std::unexpected(std::string("Could not take over the clipboard."));
  }
  gtk_clipboard_set_can_store(clipboard, targets.data(), static_cast<gint>(targets.size()));
  return {};
}

// ---- Handing the clipboard to the desktop's clipboard manager at the end ----------------

struct ManagerReply {
  Atom manager = None;
  bool answered = false;
};

GdkFilterReturn on_manager_reply(GdkXEvent *xevent, GdkEvent *, gpointer data) {
  auto *reply = static_cast<ManagerReply *>(data);
  const auto *event = static_cast<const XEvent *>(xevent);
  if (event->type == SelectionNotify && event->xselection.selection == reply->manager)
    reply->answered = true;
  return GDK_FILTER_CONTINUE;
}

// What GTK does for its own applications when they end (SAVE_TARGETS to CLIPBOARD_MANAGER),
// but bounded: GTK waits up to 10 s for a manager that does not answer. The manager asks for
// the contents meanwhile, which the loop iterations below serve. No target list: the manager
// keeps every form offered.
void persist_now(std::chrono::milliseconds bound) {
  GdkDisplay *display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) ||
      !gdk_display_supports_clipboard_persistence(display))
    return;
  GdkWindow *owner = gdk_selection_owner_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  if (owner == nullptr)
    return; // another program holds it, or nobody does
  ManagerReply reply{gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD_MANAGER")};
  gdk_window_add_filter(owner, on_manager_reply, &reply);
  gdk_display_store_clipboard(display, owner, GDK_CURRENT_TIME, nullptr, 0);
  const auto deadline = Clock::now() + bound;
  GSource *timer = g_timeout_source_new(50);
  g_source_set_callback(timer, wake, nullptr, nullptr);
  g_source_attach(timer, nullptr);
  while (!reply.answered && Clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  gdk_window_remove_filter(owner, on_manager_reply, &reply);
  if (!reply.answered)
    TOVK_LOG_WARN(kTarget, "The clipboard manager did not take the clipboard in time");
}

class GtkTextClipboard final : public Clipboard {
public:
  GtkTextClipboard(EventLoop &loop, std::chrono::milliseconds bound) : loop_(loop), bound_(bound) {}

protected:
  std::expected<std::string, std::string> do_read_text() override {
    auto reply = ask_owner<Reply>(&request_text);
    if (!reply)
      return std::unexpected(std::move(reply.error()));
    if (!*reply)
      return std::unexpected(std::string(kNoText));
    return std::move(**reply);
  }

  std::expected<ClipboardSnapshot, std::string> do_snapshot() override {
    auto answered = std::make_shared<Answered>();
    return ask_owner<ClipboardSnapshot>(
        [answered](std::shared_ptr<SnapshotPromise> promise) {
          request_snapshot(std::move(promise), answered);
        },
        answered);
  }

  std::expected<std::optional<std::string>, std::string>
  do_read_selection_of(NativeWindow target) override {
    return ask_owner<Reply>([target](std::shared_ptr<Promise> promise) {
      request_primary_of(target, std::move(promise));
    });
  }

  std::expected<void, std::string> do_restore(const ClipboardSnapshot &snapshot) override {
    return on_loop([snapshot] { return restore_now(snapshot); });
  }

  void do_give_up_waiting() override { giving_up_ = true; }

  void do_persist(std::chrono::milliseconds bound) override {
    if (loop_.on_loop_thread())
      persist_now(bound);
  }

  // A change made on the loop thread: at once there, from another thread through it.
  template <class Change> std::expected<void, std::string> on_loop(Change change) {
    if (loop_.on_loop_thread())
      return change();
    using Done = std::expected<void, std::string>;
    auto done = ask_owner<Done>(
        [change](std::shared_ptr<std::promise<Done>> promise) { promise->set_value(change()); },
        nullptr, Answer::own);
    if (!done)
      return std::unexpected(std::move(done.error()));
    return std::move(*done);
  }

  // Who answers a request: another program (given up on once the program is ending), or
  // this program's own loop.
  enum class Answer { owner, own };

  // Starts `request` on the loop thread and waits for the clipboard's owner to answer through
  // the promise: at most the bound from its start, or, for a call that asks the owner more than
  // once, from the owner's last answer (`answered`). On the loop thread itself the loop's
  // context is spun meanwhile, as gtk_clipboard_wait_for_text does.
  template <class R, class Request>
  std::expected<R, std::string> ask_owner(Request request,
                                          std::shared_ptr<Answered> answered = nullptr,
                                          Answer from = Answer::owner) {
    const auto given_up = [&] { return from == Answer::owner && giving_up_.load(); };
    if (given_up())
      return std::unexpected(std::string(kGone));
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    const bool on_loop = loop_.on_loop_thread();
    Clock::time_point started;
    if (on_loop) {
      started = Clock::now();
      request(std::move(promise));
    } else {
      // A task dropped unrun (the loop ended) breaks both promises.
      auto picked = std::make_shared<std::promise<Clock::time_point>>();
      auto picked_up = picked->get_future();
      loop_.post([request, promise = std::move(promise), picked = std::move(picked)]() mutable {
        picked->set_value(Clock::now());
        request(std::move(promise));
      });
      if (picked_up.wait_for(kLoopPickUp) != std::future_status::ready)
        return std::unexpected(std::string(kNoAnswer));
      try {
        started = picked_up.get();
      } catch (const std::future_error &) {
        return std::unexpected(std::string(kGone));
      }
    }
    const auto deadline = [&] {
      if (!answered)
        return started + bound_;
      return std::min(std::max(started, answered->last()) + bound_, started + kWholeSnapshot);
    };
    const auto ready = [&] {
      return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    if (on_loop) {
      // The timer only wakes the iterations below, so that a deadline is seen when it passes.
      GSource *timer = g_timeout_source_new(50);
      g_source_set_callback(timer, wake, nullptr, nullptr);
      g_source_attach(timer, nullptr);
      while (!ready() && Clock::now() < deadline() && !given_up())
        g_main_context_iteration(nullptr, TRUE);
      g_source_destroy(timer);
      g_source_unref(timer);
    } else {
      for (auto until = deadline();;) {
        if (future.wait_until(std::min(until, Clock::now() + kGiveUpCheck)) ==
                std::future_status::ready ||
            given_up())
          break;
        if (Clock::now() < until)
          continue;
        const auto later = deadline();
        if (later <= until)
          break;
        until = later;
      }
    }
    if (!ready() && given_up())
      return std::unexpected(std::string(kGone));
    if (!ready()) {
      log_no_answer(started, answered.get(), on_loop);
      return std::unexpected(std::string(kNoAnswer));
    }
    try {
      return future.get();
    } catch (const std::future_error &) {
      return std::unexpected(std::string(kGone));
    }
  }

  // What a user's report needs to tell a silent owner from this program's own busy loop.
  void log_no_answer(Clock::time_point started, const Answered *answered, bool on_loop) {
    const auto ms = [](Clock::duration d) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    long long loop_ms = -1;
    if (!on_loop) {
      auto ping = std::make_shared<std::promise<void>>();
      auto pinged = ping->get_future();
      const auto asked = Clock::now();
      loop_.post([ping] { ping->set_value(); });
      if (pinged.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
        loop_ms = ms(Clock::now() - asked);
    }
    const unsigned answers = answered ? answered->count() : 0;
    TOVK_LOG_WARN(kTarget,
                  "The clipboard's owner did not answer: asked {} ms ago, {} answers, the last "
                  "{} ms ago; this program's loop answered {}",
                  ms(Clock::now() - started), answers,
                  answers > 0 ? ms(Clock::now() - answered->last()) : -1,
                  loop_ms < 0 ? std::string(on_loop ? "(waiting on it)" : "not within 1 s")
                              : "in " + std::to_string(loop_ms) + " ms");
  }

  std::expected<void, std::string> do_write_text(std::string_view text) override {
    return on_loop([text = std::string(text)] { return set_text_now(text); });
  }

private:
  EventLoop &loop_;
  std::chrono::milliseconds bound_;
  std::atomic<bool> giving_up_{false};
};

} // namespace

std::unique_ptr<Clipboard> make_platform_clipboard(EventLoop &loop,
                                                   std::chrono::milliseconds read_bound) {
  return std::make_unique<GtkTextClipboard>(loop, read_bound);
}

} // namespace tovk::host
