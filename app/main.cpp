#include "shell/start.h"

#ifdef _WIN32
#include "base/os.h"

// Windows passes the arguments in UTF-16; the program speaks UTF-8 throughout.
int wmain(int argc, wchar_t **argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  tovk::os::Utf8Arguments args(argc, reinterpret_cast<const char16_t *const *>(argv));
  return tovk::start_application(args.argc(), args.argv());
}
#else
int main(int argc, char **argv) {
  return tovk::start_application(argc, argv);
}
#endif
