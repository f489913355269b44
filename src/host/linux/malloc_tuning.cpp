#include "host/linux/malloc_tuning.h"

#include <malloc.h>

namespace tovk::host::linux_host {

void keep_large_blocks_apart() {
  // glibc maps a block of 128 KiB or more on its own, but once such a block is freed it
  // raises that bound past the block's size (up to 32 MiB), and later blocks of that size
  // come from the arenas, one per thread that allocates, whose freed pages are given back
  // only from the top: each capture then left megabytes behind in some arena. A bound set
  // here stays put.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

} // namespace tovk::host::linux_host
