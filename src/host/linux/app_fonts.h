#pragma once
// The interface's own fonts for what GTK draws itself (tooltips, menus, dialogs).
#include <span>

#include <tovk_embed/embedded.h>

namespace tovk::host::linux_host {

// Offers the embedded Bengali faces to fontconfig for this process, so that Bangla labels GTK
// draws do not come out as boxes on a system without a Bengali font. Call before GTK starts.
// Returns how many faces were added.
int add_interface_fonts(std::span<const embed::File> files);

} // namespace tovk::host::linux_host
