#pragma once
// The monitors as GDK knows them. Any thread: the query runs on the GTK loop.
#include <memory>

#include "host/event_loop.h"
#include "host/monitors.h"

namespace tovk::host::linux_host {

// `loop` is the GTK loop and outlives the result.
std::unique_ptr<Monitors> make_gtk_monitors(EventLoop &loop);

} // namespace tovk::host::linux_host
