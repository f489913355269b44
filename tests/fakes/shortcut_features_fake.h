#pragma once
// Features for shortcuts under test that only need them wired: each does nothing and
// succeeds. A test replaces the ones it watches.
#include "hotkey/hotkeys.h"

namespace tovk::fakes {

hotkey::ShortcutFeatures idle_shortcut_features();

} // namespace tovk::fakes
