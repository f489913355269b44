#pragma once
// The shared web context's state that each window's view needs: the context, the bridge
// script, and the lead view the other pages wait for. Loop thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

#include "host/linux/web_window.h"

namespace tovk::host::linux_host {

// The first window's view leads: every later view shares its web process (a related
// view), and later pages load only once the lead's page has loaded, so the first window
// the user sees is not slowed by pages that are hidden (on a busy machine the lead can
// take several seconds). A lead that never loads lets the others go after kLeadWaitMs; a
// window the user shows meanwhile loads its page at once.
struct WebRuntime::Impl {
  WebKitWebContext *context = nullptr;
  WebKitUserScript *bridge_script = nullptr; // null when the build embeds no bridge
  bool console_to_stdout = false;

  static constexpr guint kLeadWaitMs = 20000;
  WebKitWebView *lead = nullptr; // weak: cleared when the view goes
  bool lead_loaded = false;
  guint lead_timer = 0;
  // Loads waiting for the lead, each dropped when its owner has gone.
  std::vector<std::pair<std::weak_ptr<const void>, std::function<void()>>> waiting;

  // Loaded pages whose windows were destroyed, by label, for the label's next window: a
  // view (one reference held here) out of any window, and its content manager.
  struct KeptPage {
    WebKitWebView *view = nullptr;
    WebKitUserContentManager *content = nullptr;
  };
  std::map<std::string, KeptPage, std::less<>> kept;

  // The kept page of `label`, given over to the caller (who takes its references); none when
  // there is none.
  std::optional<KeptPage> take_kept(std::string_view label);
  // Keeps `page` (its references given over) for the next window of `label`.
  void keep(const std::string &label, KeptPage page);

  // The lead's page has loaded (or the wait is over): the waiting loads run.
  void release_waiting();
  // Makes `view` the lead, which loads at once.
  void set_lead(WebKitWebView *view);
  bool leads(WebKitWebView *view) const { return lead == view && !lead_loaded; }
  // Runs `load` now, or once the lead's page has loaded if `owner` still exists then.
  void load_after_lead(std::weak_ptr<const void> owner, std::function<void()> load);
  // Runs the load `owner` has waiting now, if it has one.
  void load_now(const void *owner);

  static gboolean on_lead_timeout(gpointer data);
};

} // namespace tovk::host::linux_host
