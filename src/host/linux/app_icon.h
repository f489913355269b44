#pragma once
// The program's own icon, compiled in (data/icons): set as every window's default icon and
// written into the user's icon folder, where the tray and the launcher entries find it by
// name. Loop thread.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace tovk::host::linux_host {

inline constexpr const char *kAppIconName = "tovra";

// The compiled-in PNG sizes from 16 px up, smallest first; the caller unrefs each.
std::vector<GdkPixbuf *> app_icon_images();

// Every window's default icon, from the compiled-in PNG sizes.
void set_default_window_icon();

// Writes the icon theme under `root` (root/hicolor/SIZExSIZE/apps/tovra.png and
// root/hicolor/scalable/apps/tovra.svg), rewriting only files that differ. Gives `root`.
std::expected<std::filesystem::path, std::string>
install_icon_theme(const std::filesystem::path &root);

// The user's icon folder ($XDG_DATA_HOME/icons), which icon themes search.
std::expected<std::filesystem::path, std::string> app_icon_theme_dir();

} // namespace tovk::host::linux_host
