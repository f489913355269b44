#pragma once
// Reaching the GTK side of a host built by create_host, for the display tests.
#include <string_view>

#include "host/host.h"
#include "host/linux/web_window.h"

namespace tovk::host::linux_host {

// The web window `label` of a Linux host; null for another host or an unknown label.
// Loop thread.
WebWindow *find_web_window(Host &host, std::string_view label);

} // namespace tovk::host::linux_host
