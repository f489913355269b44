#pragma once
// A shim over glibc's allocator for a program that runs for days: blocks of screen size
// (a copy of the screen, its PNG and base64 forms, a region's crop) go back to the system
// when freed instead of staying in the allocator's arenas.

namespace tovk::host::linux_host {

// Call once, first thing, before other threads start.
void keep_large_blocks_apart();

} // namespace tovk::host::linux_host
