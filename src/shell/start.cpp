#include "shell/start.h"

#include <cstdio>

namespace tovk {

int start_application(int, char **) {
  std::fputs("Tovra: the desktop host is not built yet\n", stderr);
  return 1;
}

} // namespace tovk
