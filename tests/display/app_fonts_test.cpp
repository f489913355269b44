#include "host/linux/app_fonts.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <tovk_ui_files.h>
#include <unistd.h>

namespace tovk::host::linux_host {
namespace {

namespace fs = std::filesystem;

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

bool is_truetype(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic(4, '\0');
  return in.read(magic.data(), 4) && (magic == std::string("\0\1\0\0", 4) || magic == "OTTO");
}

// A desktop whose fontconfig knows only `faces` (with the system's rules), made current for
// this process for the life of the object.
class Desktop {
public:
  explicit Desktop(const std::vector<fs::path> &faces)
      : root_(fs::temp_directory_path() /
              ("tovk-fonts-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "faces");
    for (const auto &face : faces)
      fs::create_symlink(face, root_ / "faces" / face.filename());
    std::ofstream(root_ / "fonts.conf")
        << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        << "<dir>" << (root_ / "faces").string() << "</dir>\n"
        << "<cachedir>" << (root_ / "cache").string() << "</cachedir>\n"
        << "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
    previous_ = FcConfigReference(nullptr);
    FcConfig *config = FcConfigCreate();
    const std::string file = (root_ / "fonts.conf").string();
    EXPECT_TRUE(
        FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8 *>(file.c_str()), FcTrue));
    EXPECT_TRUE(FcConfigBuildFonts(config));
    FcConfigSetCurrent(config);
    FcConfigDestroy(config); // the current config holds its own reference
  }
  ~Desktop() {
    FcConfigSetCurrent(previous_);
    FcConfigDestroy(previous_);
    fs::remove_all(root_);
  }

private:
  fs::path root_;
  FcConfig *previous_ = nullptr;
};

const fs::path kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kLohit = "/usr/share/fonts/truetype/lohit-bengali/Lohit-Bengali.ttf";
const fs::path kNoto = "/usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf";

// GTK draws its own labels (tooltips among them) through fontconfig. Where the desktop has no
// Bangla face, the interface's faces are offered, so Bangla finds a face, a plain TrueType one
// GTK's text stack can read (it skips WOFF2); where the desktop has one, it stays the face
// GTK uses, as in every other application.
TEST(InterfaceFonts, BanglaIsDrawnWithTheDesktopsFaceOrTheInterfacesWhereThereIsNone) {
  for (const auto &face : {kLatin, kLohit, kNoto})
    ASSERT_TRUE(fs::exists(face)) << face << " (installed by scripts/setup)";
  struct Case {
    const char *desktop;
    std::vector<fs::path> faces;
    int added;
    const char *family;
    std::string file; // the desktop's file it is drawn from, "" for the interface's own
  };
  const Case cases[] = {
      {"no Bangla face", {kLatin}, 2, "Noto Sans Bengali", ""},
      {"Lohit Bengali", {kLatin, kLohit}, 0, "Lohit Bengali", kLohit.filename()},
      {"Noto Sans Bengali", {kLatin, kNoto}, 0, "Noto Sans Bengali", kNoto.filename()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.desktop);
    Desktop desktop(c.faces);
    EXPECT_EQ(add_interface_fonts(tovk_ui_files()), c.added);
    const auto [family, file] = bangla_face();
    EXPECT_EQ(family, c.family);
    if (c.file.empty())
      EXPECT_TRUE(file.starts_with("/proc/self/fd/")) << file; // kept in memory
    else
      EXPECT_EQ(fs::path(file).filename(), c.file);
    EXPECT_TRUE(is_truetype(file)) << file;
  }
}

} // namespace
} // namespace tovk::host::linux_host
