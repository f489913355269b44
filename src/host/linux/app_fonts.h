#pragma once
// The interface's own fonts for what GTK draws itself (tooltips, menus, dialogs).
#include <span>

#include <tovk_embed/embedded.h>

namespace tovk::host::linux_host {

// Bangla that GTK draws for the program is always readable, and looks like the rest of the
// desktop: where the desktop has a Bangla face of its own, GTK draws with it, as it does in
// every other application; where it has none, the embedded Bengali faces are offered to
// fontconfig for this process, so labels do not come out as boxes. Call before GTK starts.
// Returns how many faces were added (0 where the desktop has its own).
int add_interface_fonts(std::span<const embed::File> files);

} // namespace tovk::host::linux_host
