#pragma once
// The accessibility bus's view of the focused object, shared by the caret lookup and the
// in-place text replacement. AT-SPI has no call that names the focused object, so one
// listener keeps the last object that gained the focus. Loop thread only, like every
// AT-SPI call here: the listener's events are delivered there.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <atspi/atspi.h>

#include "host/system_typing.h"

namespace tovk::host::linux_host {

// The last object that gained the focus, with a reference for the caller; null when none
// or the accessibility bus is not there. Starts listening on first use.
AtspiAccessible *atspi_focused_object();

// Where the keyboard's text is in process `pid` (the one whose window has the keyboard
// focus; never this process, which could not answer while its loop waits here).
enum class TextFocus {
  none,      // no editable text of that process gained the focus last
  focused,   // the last object that gained the focus: editable, of that process, focused
  unfocused, // the same object without the focus at this moment: a keyboard grab (a
             // shortcut's, another program's) takes it away until the key is let go
};
TextFocus atspi_text_focus_of(long pid);

enum class TextReplaced {
  not_done,    // nothing sent: there is no editable text of that process to edit
  unfocused,   // nothing sent: its text has not the focus at this moment
  erased_only, // the characters were erased but the application refused the text
  unanswered,  // sent, but an answer did not come in time: the application applies it
  done,
};

// Replaces the `erase` characters (code points) before the caret of the focused editable
// text of process `pid` with `text`, through the accessibility bus, and puts the caret
// after it. With nothing to erase and `over_selection`, the text replaces the selection,
// as a typed key does. Only texts of toolkits whose lengths are known are edited (GTK 3,
// Qt); for others nothing is sent (not_done).
TextReplaced atspi_replace_before_caret(std::size_t erase, std::string_view text, long pid,
                                        bool over_selection);

// The caret offset of that text, focused or not, in its toolkit's units; none when there
// is no such text or it does not answer.
std::optional<int> atspi_caret_offset(long pid);

// The caret of the focused editable text of process `pid` in the coordinates of its window
// (the character box at the caret, a pixel wide), found also where the focus listener does
// not hear of the toolkit's focus changes: for toolkits that cannot tell where their windows
// are on the screen (GTK 4). None when there is no such text or it gives no box.
std::optional<CaretRect> atspi_caret_in_window(long pid);

// Up to `count` characters before the caret of that text, focused or not; none when there
// is no such text or it does not answer.
std::optional<std::string> atspi_text_before_caret(std::size_t count, long pid);

} // namespace tovk::host::linux_host
