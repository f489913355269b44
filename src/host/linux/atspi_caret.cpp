// The focused text's caret, and in-place replacement of the text before it, through the
// accessibility bus. The text interface gives the caret offset and that character's box on
// the screen; the editable-text interface deletes and inserts by character offsets, which
// toolkits honour exactly where their Backspace would erase a whole cluster of a Bangla
// syllable. Everything runs on the toolkit's loop thread, where the listener's events are
// delivered.
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include <unistd.h>

#include "base/utf8.h"
#include "host/linux/atspi_focus.h"
#include "host/system_typing.h"

namespace tovk::host {

namespace linux_host {

namespace {

// Calls to a busy or hung application give up after this long. A loaded desktop answers
// an edit late now and then; a hung application holds this program's loop that long.
constexpr int kCallTimeoutMs = 1000;

// How a toolkit's accessible text counts. Offsets are code points in GTK and UTF-16 units in
// Qt; an inserted text's length is read as bytes by GTK and as UTF-16 units by Qt (which
// pads a text shorter than the length it is given with NULs). Other toolkits are not edited
// over the bus: their text is typed instead.
enum class TextUnits { unknown, gtk, qt };

TextUnits toolkit_units(AtspiAccessible *object) {
  // Asked of the application itself: an object of it does not always answer (Qt's).
  GError *error = nullptr;
  AtspiAccessible *app = atspi_accessible_get_application(object, &error);
  if (error || !app) {
    if (error)
      g_error_free(error);
    return TextUnits::unknown;
  }
  gchar *name = atspi_accessible_get_toolkit_name(app, &error);
  TextUnits units = TextUnits::unknown;
  if (!error && name && g_ascii_strcasecmp(name, "gtk") == 0) {
    // GTK 4 speaks the bus by its own code, which is not known to read lengths the same.
    gchar *version = atspi_accessible_get_toolkit_version(app, &error);
    if (!error && version && g_str_has_prefix(version, "3."))
      units = TextUnits::gtk;
    g_free(version);
  } else if (!error && name && g_ascii_strcasecmp(name, "qt") == 0) {
    units = TextUnits::qt;
  }
  if (error)
    g_error_free(error);
  g_free(name);
  g_object_unref(app);
  return units;
}

std::size_t utf16_units(std::u32string_view text) {
  std::size_t n = 0;
  for (char32_t c : text)
    n += c > 0xFFFF ? 2 : 1;
  return n;
}

// The length of `text` in the toolkit's offsets.
gint offset_length(TextUnits units, std::string_view text) {
  if (units == TextUnits::qt)
    return static_cast<gint>(utf16_units(utf8::to_utf32(text)));
  return static_cast<gint>(utf8::count_scalars(text));
}

class AtspiFocus {
public:
  AtspiFocus() {
    if (atspi_init() > 1)
      return;
    atspi_set_timeout(kCallTimeoutMs, -1);
    listener_ = atspi_event_listener_new(&AtspiFocus::on_focus, this, nullptr);
    if (!listener_)
      return;
    atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
  }

  AtspiAccessible *focused() const {
    return focused_ ? static_cast<AtspiAccessible *>(g_object_ref(focused_)) : nullptr;
  }

  // The process of `object`, asked of the bus once for the focused object (each asking is
  // a round trip to the bus); none when it cannot tell.
  std::optional<long> process_of(AtspiAccessible *object) {
    if (object == focused_ && pid_)
      return pid_;
    GError *error = nullptr;
    const guint owner = atspi_accessible_get_process_id(object, &error);
    if (error) {
      g_error_free(error);
      return std::nullopt;
    }
    if (object == focused_)
      pid_ = static_cast<long>(owner);
    return static_cast<long>(owner);
  }

  // How the toolkit of `object` counts text, asked once per focused object.
  TextUnits units_of(AtspiAccessible *object) {
    if (object == focused_ && units_)
      return *units_;
    const TextUnits units = toolkit_units(object);
    if (object == focused_)
      units_ = units;
    return units;
  }

  // Whether the focused text was seen to put its caret after inserted text itself.
  bool caret_follows(AtspiAccessible *object) const { return object == focused_ && follows_; }
  void note_caret_follows(AtspiAccessible *object) {
    if (object == focused_)
      follows_ = true;
  }

private:
  static void on_focus(AtspiEvent *event, void *data) {
    auto *self = static_cast<AtspiFocus *>(data);
    if (event->detail1 == 1 && event->source) {
      if (self->focused_ != event->source) {
        if (self->focused_)
          g_object_unref(self->focused_);
        self->focused_ = static_cast<AtspiAccessible *>(g_object_ref(event->source));
        self->pid_.reset();
        self->units_.reset();
        self->follows_ = false;
      }
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event); // handed over to us
  }

  AtspiEventListener *listener_ = nullptr;
  AtspiAccessible *focused_ = nullptr;
  std::optional<long> pid_; // of focused_
  std::optional<TextUnits> units_;
  bool follows_ = false; // focused_ puts its caret after inserted text
};

AtspiFocus &focus_listener() {
  // Lives for the process: its listener may still be called while statics go.
  static auto *focus = new AtspiFocus();
  return *focus;
}

// Frees a GError and tells whether there was one.
bool failed(GError *&error) {
  if (!error)
    return false;
  g_error_free(error);
  error = nullptr;
  return true;
}

template <class T> struct Unref {
  T *p;
  explicit Unref(T *object) : p(object) {}
  Unref(Unref &&other) noexcept : p(std::exchange(other.p, nullptr)) {}
  Unref &operator=(Unref &&) = delete;
  ~Unref() {
    if (p)
      g_object_unref(p);
  }
};

// Whether `object` belongs to process `pid`, never this one (which could not answer while
// its loop waits here).
bool of_process(AtspiAccessible *object, long pid) {
  return pid > 0 && pid != static_cast<long>(::getpid()) &&
         focus_listener().process_of(object) == pid;
}

TextFocus text_focus(AtspiAccessible *object, long pid) {
  if (!of_process(object, pid))
    return TextFocus::none;
  AtspiStateSet *states = atspi_accessible_get_state_set(object);
  if (!states)
    return TextFocus::none;
  TextFocus focus = TextFocus::none;
  if (atspi_state_set_contains(states, ATSPI_STATE_EDITABLE) &&
      !atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT))
    focus = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) ? TextFocus::focused
                                                                  : TextFocus::unfocused;
  g_object_unref(states);
  return focus;
}

struct CaretText {
  Unref<AtspiText> reader;
  gint caret;
};

// The text interface of the object that gained the focus last in `pid`, and its caret
// offset; nullopt where there is no such text or the caret cannot be read. Its states are
// not asked (a round trip): a read of a text that has lost its editable state is harmless.
std::optional<CaretText> focused_caret(long pid) {
  Unref<AtspiAccessible> object{atspi_focused_object()};
  if (!object.p || !of_process(object.p, pid))
    return std::nullopt;
  Unref<AtspiText> reader{atspi_accessible_get_text_iface(object.p)};
  if (!reader.p)
    return std::nullopt;
  GError *error = nullptr;
  const gint caret = atspi_text_get_caret_offset(reader.p, &error);
  if (failed(error) || caret < 0)
    return std::nullopt;
  return CaretText{std::move(reader), caret};
}

// The focused editable text of the application of process `pid`, searched in its tree: for
// a toolkit whose focus changes the listener does not hear of. A bounded walk.
AtspiAccessible *find_focused_text(AtspiAccessible *node, int depth, int &budget) {
  if (!node || depth > 30 || --budget < 0)
    return nullptr;
  if (AtspiStateSet *states = atspi_accessible_get_state_set(node)) {
    const bool found = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) &&
                       atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
    g_object_unref(states);
    if (found)
      return static_cast<AtspiAccessible *>(g_object_ref(node));
  }
  GError *error = nullptr;
  const gint n = atspi_accessible_get_child_count(node, &error);
  if (failed(error))
    return nullptr;
  for (gint i = 0; i < n && budget > 0; ++i) {
    Unref<AtspiAccessible> child{atspi_accessible_get_child_at_index(node, i, &error)};
    if (failed(error))
      continue;
    if (AtspiAccessible *found = find_focused_text(child.p, depth + 1, budget))
      return found;
  }
  return nullptr;
}

// Whether `object` is editable text that has the focus now.
bool focused_editable(AtspiAccessible *object) {
  AtspiStateSet *states = atspi_accessible_get_state_set(object);
  if (!states)
    return false;
  const bool yes = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) &&
                   atspi_state_set_contains(states, ATSPI_STATE_EDITABLE) &&
                   !atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT);
  g_object_unref(states);
  return yes;
}

AtspiAccessible *focused_text_of(long pid) {
  Unref<AtspiAccessible> tracked{atspi_focused_object()};
  if (tracked.p && of_process(tracked.p, pid) && text_focus(tracked.p, pid) == TextFocus::focused)
    return std::exchange(tracked.p, nullptr);
  if (pid <= 0 || pid == static_cast<long>(::getpid()))
    return nullptr;
  // The text the last walk found, while it keeps the focus: one round trip, not a walk, at
  // each word. Loop thread only, like every call here.
  static long found_pid = 0;
  static AtspiAccessible *found = nullptr;
  if (found && found_pid == pid && focused_editable(found))
    return static_cast<AtspiAccessible *>(g_object_ref(found));
  if (found)
    g_object_unref(std::exchange(found, nullptr));
  Unref<AtspiAccessible> desktop{atspi_get_desktop(0)};
  GError *error = nullptr;
  const gint n = desktop.p ? atspi_accessible_get_child_count(desktop.p, &error) : 0;
  if (failed(error))
    return nullptr;
  for (gint i = 0; i < n; ++i) {
    Unref<AtspiAccessible> app{atspi_accessible_get_child_at_index(desktop.p, i, &error)};
    if (failed(error) || !app.p)
      continue;
    const guint owner = atspi_accessible_get_process_id(app.p, &error);
    if (failed(error) || static_cast<long>(owner) != pid)
      continue;
    int budget = 600;
    found = find_focused_text(app.p, 0, budget);
    found_pid = pid;
    return found ? static_cast<AtspiAccessible *>(g_object_ref(found)) : nullptr;
  }
  return nullptr;
}

// The box of the character at `offset` (its right edge when `right_edge`), a caret one pixel
// wide; none when the toolkit gives no box.
std::optional<CaretRect> character_box(AtspiText *text, gint offset, bool right_edge,
                                       AtspiCoordType coords) {
  GError *error = nullptr;
  AtspiRect *r = atspi_text_get_character_extents(text, offset, coords, &error);
  std::optional<CaretRect> out;
  if (!error && r && (r->width > 0 || r->height > 0) && r->x >= 0 && r->y >= 0)
    out = CaretRect{static_cast<double>(right_edge ? r->x + r->width : r->x),
                    static_cast<double>(r->y), 1, static_cast<double>(r->height)};
  if (error)
    g_error_free(error);
  if (r)
    g_free(r);
  return out;
}

// The caret's box in the coordinates `coords`: the character at the caret, or at the end of
// the text the right edge of the one before.
std::optional<CaretRect> caret_box(AtspiText *text, AtspiCoordType coords) {
  GError *error = nullptr;
  const gint offset = atspi_text_get_caret_offset(text, &error);
  if (failed(error) || offset < 0)
    return std::nullopt;
  auto out = character_box(text, offset, false, coords);
  if (out || offset == 0)
    return out;
  out = character_box(text, offset - 1, true, coords);
  // After a line break the caret begins the line below, where no character stands yet: at
  // the left edge of the line above, one line lower.
  gchar *before = atspi_text_get_text(text, offset - 1, offset, &error);
  const bool line_break = !failed(error) && before && std::string_view(before) == "\n";
  g_free(before);
  if (!out || !line_break)
    return out;
  AtspiTextRange *line =
      atspi_text_get_string_at_offset(text, offset - 1, ATSPI_TEXT_GRANULARITY_LINE, &error);
  const gint start = !failed(error) && line ? line->start_offset : offset - 1;
  if (line) {
    g_free(line->content);
    g_free(line);
  }
  if (auto first = character_box(text, start, false, coords))
    out->x = first->x;
  // Lines lie as far apart as that line and the one above it (a box is a glyph's height).
  double pitch = out->height;
  if (start > 0)
    if (auto above = character_box(text, start - 1, false, coords); above && above->y < out->y)
      pitch = out->y - above->y;
  out->y += pitch;
  return out;
}

} // namespace

std::optional<CaretRect> atspi_caret_in_window(long pid) {
  Unref<AtspiAccessible> object{focused_text_of(pid)};
  if (!object.p)
    return std::nullopt;
  Unref<AtspiText> text{atspi_accessible_get_text_iface(object.p)};
  if (!text.p)
    return std::nullopt;
  return caret_box(text.p, ATSPI_COORD_TYPE_WINDOW);
}

AtspiAccessible *atspi_focused_object() {
  return focus_listener().focused();
}

TextFocus atspi_text_focus_of(long pid) {
  Unref<AtspiAccessible> object{atspi_focused_object()};
  return object.p ? text_focus(object.p, pid) : TextFocus::none;
}

TextReplaced atspi_replace_before_caret(std::size_t erase, std::string_view text, long pid,
                                        bool over_selection) {
  Unref<AtspiAccessible> object{atspi_focused_object()};
  if (!object.p)
    return TextReplaced::not_done;
  switch (text_focus(object.p, pid)) {
  case TextFocus::none:
    return TextReplaced::not_done;
  case TextFocus::unfocused:
    return TextReplaced::unfocused;
  case TextFocus::focused:
    break;
  }
  const TextUnits units = focus_listener().units_of(object.p);
  if (units == TextUnits::unknown)
    return TextReplaced::not_done;
  GError *error = nullptr;
  Unref<AtspiText> reader{atspi_accessible_get_text_iface(object.p)};
  Unref<AtspiEditableText> editor{atspi_accessible_get_editable_text_iface(object.p)};
  if (!reader.p || !editor.p)
    return TextReplaced::not_done;
  const gint caret = atspi_text_get_caret_offset(reader.p, &error);
  if (failed(error))
    return TextReplaced::unfocused; // busy: nothing was sent, ask again
  if (caret < 0 || static_cast<std::size_t>(caret) < erase)
    return TextReplaced::not_done;
  // The span to replace: the `erase` characters before the caret, or what is selected, as
  // a typed key would replace it.
  gint from = caret, to = caret;
  if (erase > 0) {
    from = caret - static_cast<gint>(erase);
    if (units == TextUnits::qt) {
      // Counted in UTF-16 units there: a character outside the BMP takes two.
      gchar *before =
          atspi_text_get_text(reader.p, std::max<gint>(0, caret - 2 * gint(erase)), caret, &error);
      if (failed(error) || !before)
        return TextReplaced::unfocused;
      const std::u32string chars = utf8::to_utf32(before);
      g_free(before);
      if (chars.size() < erase)
        return TextReplaced::not_done;
      from = caret - static_cast<gint>(
                         utf16_units(std::u32string_view(chars).substr(chars.size() - erase)));
    }
  } else if (over_selection && atspi_text_get_n_selections(reader.p, &error) > 0 &&
             !failed(error)) {
    AtspiRange *range = atspi_text_get_selection(reader.p, 0, &error);
    if (!failed(error) && range && range->start_offset < range->end_offset) {
      from = range->start_offset;
      to = range->end_offset;
    }
    if (range)
      g_free(range);
  }
  failed(error);
  // From here on a call that fails for want of an answer was still sent: the application
  // applies it, in order with the calls after it, so the rest is sent all the same.
  bool unanswered = false;
  if (to > from) {
    const gboolean deleted = atspi_editable_text_delete_text(editor.p, from, to, &error);
    if (failed(error))
      unanswered = true;
    else if (!deleted)
      return TextReplaced::not_done;
  }
  if (!text.empty()) {
    const std::string owned(text);
    const gint length =
        units == TextUnits::qt ? offset_length(units, owned) : static_cast<gint>(owned.size());
    const gboolean inserted =
        atspi_editable_text_insert_text(editor.p, from, owned.c_str(), length, &error);
    if (failed(error))
      unanswered = true;
    else if (!inserted)
      return to > from ? TextReplaced::erased_only : TextReplaced::not_done;
  }
  // Not every toolkit moves the caret past inserted text; one seen doing it is trusted to
  // keep doing it (a round trip less per edit).
  const gint after = from + offset_length(units, text);
  const bool plain = !unanswered && !text.empty();
  if (!plain || !focus_listener().caret_follows(object.p)) {
    const gint now = atspi_text_get_caret_offset(reader.p, &error);
    if (!failed(error)) {
      if (now != after)
        atspi_text_set_caret_offset(reader.p, after, &error);
      else if (plain)
        focus_listener().note_caret_follows(object.p);
    }
    failed(error);
  }
  return unanswered ? TextReplaced::unanswered : TextReplaced::done;
}

std::optional<int> atspi_caret_offset(long pid) {
  const std::optional<CaretText> at = focused_caret(pid);
  if (!at)
    return std::nullopt;
  return at->caret;
}

std::optional<std::string> atspi_text_before_caret(std::size_t count, long pid) {
  const std::optional<CaretText> at = focused_caret(pid);
  if (!at)
    return std::nullopt;
  const auto &[reader, caret] = *at;
  GError *error = nullptr;
  const gint from = std::max<gint>(0, caret - static_cast<gint>(count));
  gchar *text = atspi_text_get_text(reader.p, from, caret, &error);
  if (failed(error) || !text)
    return std::nullopt;
  std::string out(text);
  g_free(text);
  return out;
}

} // namespace linux_host

namespace {

class AtspiCaretLocator final : public CaretLocator {
public:
  std::optional<CaretRect> focused_caret() override {
    AtspiAccessible *focused = linux_host::atspi_focused_object();
    if (!focused)
      return std::nullopt;
    AtspiText *text = atspi_accessible_get_text_iface(focused);
    g_object_unref(focused);
    if (!text)
      return std::nullopt;
    auto out = linux_host::caret_box(text, ATSPI_COORD_TYPE_SCREEN);
    g_object_unref(text);
    return out;
  }
};

} // namespace

std::unique_ptr<CaretLocator> make_platform_caret_locator() {
  // Listening starts here, on the loop thread, so that focus changes from now on are seen.
  if (AtspiAccessible *focused = linux_host::atspi_focused_object())
    g_object_unref(focused);
  return std::make_unique<AtspiCaretLocator>();
}

} // namespace tovk::host
