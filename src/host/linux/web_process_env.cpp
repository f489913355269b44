#include "host/linux/web_process_env.h"

#include <array>
#include <mutex>
#include <utility>

#include <glib.h>

namespace tovk::host::linux_host {

namespace {

constexpr std::array<std::pair<const char *, const char *>, 7> kWebProcessEnv{{
    // Composited layers cost the shared web process about 200 MB (a GL context and a
    // backing store per layer, drawn in software where there is no GPU); these pages draw a
    // few small panels and animate little. (Setting the policy on each view made the shared
    // web process crash here.)
    {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
    // The optimising compilers take a function only after ten times the usual warm-up, so
    // they compile the truly hot code and little else. With the usual warm-up, the compiled
    // code of our pages (sharing one web process) could keep growing with use: in one run
    // from 1 to 30 MB over seven rounds and, with what it holds on to, the web process from
    // 80 to 330 MB. The heavy screens are no slower with the longer warm-up.
    {"JSC_thresholdForOptimizeAfterWarmUp", "10000"},
    {"JSC_thresholdForOptimizeAfterLongWarmUp", "10000"},
    {"JSC_thresholdForOptimizeSoon", "10000"},
    {"JSC_thresholdForFTLOptimizeAfterWarmUp", "1000000"},
    {"JSC_thresholdForFTLOptimizeSoon", "10000"},
    // As in the program's own process (keep_large_blocks_apart): a fixed bound keeps large
    // blocks, such as a captured screen's pixels, mapped on their own and given back when
    // freed instead of left in an arena.
    {"GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=262144"},
}};

std::mutex set_mutex;
std::vector<std::string> set_names;
bool done = false;

} // namespace

void set_web_process_env() {
  std::lock_guard lock(set_mutex);
  if (std::exchange(done, true))
    return;
  for (const auto &[name, value] : kWebProcessEnv)
    if (!g_getenv(name)) {
      g_setenv(name, value, TRUE);
      set_names.emplace_back(name);
    }
}

std::vector<std::string> web_process_env_names() {
  std::lock_guard lock(set_mutex);
  return set_names;
}

} // namespace tovk::host::linux_host
