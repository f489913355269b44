#pragma once
// A test-only check that the embedded page really runs: once "main" has loaded, it asks
// the page to ping the program through the bridge and to report what it rendered, and
// writes one line to the report file for the display test to wait on. Loop thread.
#include <filesystem>
#include <functional>
#include <string>

#include "host/linux/web_window.h"

namespace tovk::host::linux_host {

// `is_visible` is asked when the page has answered (the window may be gone by then).
void run_smoke_probe(WebWindow &window, const std::string &label, std::function<bool()> is_visible,
                     const std::filesystem::path &report);

} // namespace tovk::host::linux_host
