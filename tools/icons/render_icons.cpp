// Renders the program's icon (data/icons/tovra.svg, our own drawing) to the PNG sizes
// beside it: tovra-16.png ... tovra-256.png. Run after changing the drawing:
//   cmake --build --preset release --target tovk_render_icons &&
//   build/release/tools/icons/tovk_render_icons data/icons
#include <cstdio>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ICON_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::string svg = dir + "/tovra.svg";
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    GError *error = nullptr;
    GdkPixbuf *image = gdk_pixbuf_new_from_file_at_size(svg.c_str(), size, size, &error);
    if (!image) {
      std::fprintf(stderr, "%s: %s\n", svg.c_str(), error ? error->message : "cannot load");
      return 1;
    }
    const std::string png = dir + "/tovra-" + std::to_string(size) + ".png";
    if (!gdk_pixbuf_save(image, png.c_str(), "png", &error, nullptr)) {
      std::fprintf(stderr, "%s: %s\n", png.c_str(), error ? error->message : "cannot save");
      return 1;
    }
    g_object_unref(image);
  }
  return 0;
}
