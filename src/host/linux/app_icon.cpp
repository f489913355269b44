#include "host/linux/app_icon.h"

#include <algorithm>

#include <gtk/gtk.h>

#include <tovk_icon_files.h>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "support/paths.h"

namespace tovk::host::linux_host {

namespace {

// "tovra-48.png" -> 48; 0 for the drawing itself.
int size_of(std::string_view path) {
  if (!path.starts_with("tovra-") || !path.ends_with(".png"))
    return 0;
  int n = 0;
  for (char c : path.substr(6, path.size() - 10))
    n = n * 10 + (c - '0');
  return n;
}

GdkPixbuf *load_png(std::string_view bytes) {
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader)
    return nullptr;
  GdkPixbuf *image = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(bytes.data()), bytes.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    image = gdk_pixbuf_loader_get_pixbuf(loader);
    if (image)
      g_object_ref(image);
  }
  g_object_unref(loader);
  return image;
}

} // namespace

std::vector<GdkPixbuf *> app_icon_images() {
  std::vector<std::pair<int, GdkPixbuf *>> sized;
  for (const embed::File &file : tovk_icon_files())
    if (const int size = size_of(file.path); size >= 16)
      if (GdkPixbuf *image = load_png(file.data))
        sized.emplace_back(size, image);
  std::ranges::sort(sized, {}, &std::pair<int, GdkPixbuf *>::first);
  std::vector<GdkPixbuf *> images;
  for (const auto &[size, image] : sized)
    images.push_back(image);
  return images;
}

void set_default_window_icon() {
  GList *images = nullptr;
  for (GdkPixbuf *image : app_icon_images())
    images = g_list_append(images, image);
  if (images)
    gtk_window_set_default_icon_list(images);
  g_list_free_full(images, g_object_unref);
}

std::expected<std::filesystem::path, std::string>
install_icon_theme(const std::filesystem::path &root) {
  for (const embed::File &file : tovk_icon_files()) {
    const int size = size_of(file.path);
    const std::filesystem::path target =
        size > 0 ? root / "hicolor" / fmt::format("{0}x{0}", size) / "apps" /
                       (std::string(kAppIconName) + ".png")
                 : root / "hicolor" / "scalable" / "apps" / (std::string(kAppIconName) + ".svg");
    auto existing = files::read_file_if_exists(target);
    if (existing && *existing && **existing == file.data)
      continue;
    if (auto written = files::write_file_atomically(target, file.data); !written)
      return std::unexpected(written.error());
  }
  return root;
}

std::expected<std::filesystem::path, std::string> app_icon_theme_dir() {
  auto data = paths::app_data_dir();
  if (!data)
    return std::unexpected(data.error());
  return data->parent_path() / "icons";
}

} // namespace tovk::host::linux_host
