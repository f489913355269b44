// Chromium and Chrome as the distributions install them: found on PATH. TOVK_SPEECH_BROWSER
// names one explicitly (an absolute path), ahead of the rest.
#include <cstdlib>

#include "host/platform.h"

namespace tovk::host {

std::vector<BrowserCandidate> platform_speech_browser_candidates() {
  std::vector<BrowserCandidate> out;
  if (const char *chosen = std::getenv("TOVK_SPEECH_BROWSER");
      chosen && std::filesystem::path(chosen).is_absolute())
    out.push_back({chosen, "chrome"});
  const char *path = std::getenv("PATH");
  for (BrowserCandidate &candidate : path_browser_candidates(path ? path : ""))
    out.push_back(std::move(candidate));
  return out;
}

} // namespace tovk::host
