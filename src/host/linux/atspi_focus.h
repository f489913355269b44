#pragma once
// The accessibility bus's view of the focused object, shared by the caret lookup and the
// in-place text replacement. AT-SPI has no call that names the focused object, so one
// listener keeps the last object that gained the focus. Loop thread only, like every
// AT-SPI call here: the listener's events are delivered there.
#include <cstddef>
#include <string_view>

#include <atspi/atspi.h>

namespace tovk::host::linux_host {

// The last object that gained the focus, with a reference for the caller; null when none
// or the accessibility bus is not there. Starts listening on first use.
AtspiAccessible *atspi_focused_object();

enum class TextReplaced {
  not_done,    // nothing changed: type it instead
  erased_only, // the characters were erased but the text could not be put in
  done,
};

// Replaces the `erase` characters (code points) before the caret of the focused editable
// text with `text`, through the accessibility bus, and puts the caret after it. Only for an
// object of process `pid` (the one whose window has the keyboard focus) that is not this
// process (it could not answer while its loop waits here).
TextReplaced atspi_replace_before_caret(std::size_t erase, std::string_view text, long pid);

// Whether the last object that gained the focus is a focused editable text of process
// `pid` (not this one): the application shows a text caret. False when it cannot tell.
bool atspi_focused_text_of(long pid);

} // namespace tovk::host::linux_host
