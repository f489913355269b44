#include "host/linux/app_fonts.h"

#include <string>
#include <string_view>

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

#include "host/linux/app_origin.h"
#include "support/log.h"

namespace tovk::host::linux_host {
namespace {

constexpr std::string_view kTarget = "tovk_lib::host";
// The faces the interface's Bangla text uses, unpacked to TrueType by the build: GTK's text
// stack skips WOFF2.
constexpr std::string_view kFaces[] = {"assets/noto-sans-bengali-bengali-400-normal.ttf",
                                       "assets/noto-sans-bengali-bengali-600-normal.ttf"};

// A face kept in memory under a file name fontconfig and FreeType can open: the descriptor
// stays open for the life of the process, nothing is written to disk.
bool add_face(std::string_view name, std::string_view data) {
  const int fd = memfd_create("tovra-font", MFD_CLOEXEC);
  if (fd < 0)
    return false;
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(path.c_str()))) {
    TOVK_LOG_WARN(kTarget, "Could not offer the interface font {} to GTK", name);
    ::close(fd);
    return false;
  }
  return true;
}

// The family of a face the desktop's fontconfig offers for Bangla, or "" where it has none.
std::string desktop_bangla_family() {
  FcPattern *pattern = FcPatternCreate();
  FcLangSet *bangla = FcLangSetCreate();
  FcLangSetAdd(bangla, reinterpret_cast<const FcChar8 *>("bn"));
  FcPatternAddLangSet(pattern, FC_LANG, bangla);
  FcLangSetDestroy(bangla);
  FcObjectSet *fields = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet *faces = FcFontList(nullptr, pattern, fields);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  std::string family;
  FcChar8 *value = nullptr;
  if (faces && faces->nfont > 0 &&
      FcPatternGetString(faces->fonts[0], FC_FAMILY, 0, &value) == FcResultMatch)
    family = reinterpret_cast<const char *>(value);
  if (faces)
    FcFontSetDestroy(faces);
  return family;
}

} // namespace

int add_interface_fonts(std::span<const embed::File> files) {
  if (const std::string family = desktop_bangla_family(); !family.empty()) {
    TOVK_LOG_INFO(kTarget, "GTK draws Bangla with the desktop's own face ({})", family);
    return 0;
  }
  int added = 0;
  for (std::string_view face : kFaces)
    if (auto asset = find_asset(files, face))
      added += add_face(face, asset->data) ? 1 : 0;
  return added;
}

} // namespace tovk::host::linux_host
