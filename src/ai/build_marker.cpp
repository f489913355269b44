#include "ai/chat.h"

// The build system passes the commit the build was configured at; builds outside a
// git checkout get a fixed stand-in.
#ifndef TOVK_SOURCE_COMMIT
#define TOVK_SOURCE_COMMIT "0000000000000000000000000000000000000000"
#endif

namespace tovk::ai {

static_assert(sizeof(TOVK_SOURCE_COMMIT) == 41, "the build marker is 40 hex digits");

std::string_view source_commit() {
  return TOVK_SOURCE_COMMIT;
}

} // namespace tovk::ai
