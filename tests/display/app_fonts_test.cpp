#include "host/linux/app_fonts.h"

#include <fstream>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <tovk_ui_files.h>

namespace tovk::host::linux_host {
namespace {

// What fontconfig would draw Bangla with, as the family name and file.
std::pair<std::string, std::string> bangla_face() {
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(":lang=bn"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern *match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::pair<std::string, std::string> face;
  FcChar8 *value = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
    face.first = reinterpret_cast<const char *>(value);
  if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
    face.second = reinterpret_cast<const char *>(value);
  if (match)
    FcPatternDestroy(match);
  return face;
}

// GTK draws its own labels (tooltips among them) through fontconfig: once the interface's
// faces are offered, Bangla finds a face even where the system has none, and it is a plain
// TrueType one, which GTK's text stack can read (it skips WOFF2).
TEST(InterfaceFonts, BanglaDrawnByGtkFindsTheInterfacesFace) {
  ASSERT_EQ(add_interface_fonts(tovk_ui_files()), 2);
  const auto [family, file] = bangla_face();
  EXPECT_EQ(family, "Noto Sans Bengali");
  std::ifstream in(file, std::ios::binary);
  std::string magic(4, '\0');
  ASSERT_TRUE(in.read(magic.data(), 4)) << file;
  EXPECT_TRUE(magic == std::string("\0\1\0\0", 4) || magic == "OTTO") << "starts with " << magic;
}

} // namespace
} // namespace tovk::host::linux_host
