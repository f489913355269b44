// The focused text's caret through the accessibility bus. AT-SPI has no call that names
// the focused object, so a listener keeps the last object that gained the focus; its text
// interface gives the caret offset and that character's box on the screen. Everything runs
// on the toolkit's loop thread, where the listener's events are delivered.
#include <atspi/atspi.h>

#include "host/typing_hook.h"

namespace tovk::host {

namespace {

// Calls to a busy or hung application give up after this long.
constexpr int kCallTimeoutMs = 150;

class AtspiCaretLocator final : public CaretLocator {
public:
  AtspiCaretLocator() {
    if (atspi_init() > 1)
      return;
    atspi_set_timeout(kCallTimeoutMs, -1);
    listener_ = atspi_event_listener_new(&AtspiCaretLocator::on_focus, this, nullptr);
    if (!listener_)
      return;
    atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
  }

  ~AtspiCaretLocator() override {
    if (listener_) {
      atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
      g_object_unref(listener_);
    }
    if (focused_)
      g_object_unref(focused_);
  }

  std::optional<CaretRect> focused_caret() override {
    if (!focused_)
      return std::nullopt;
    AtspiText *text = atspi_accessible_get_text_iface(focused_);
    if (!text)
      return std::nullopt;
    std::optional<CaretRect> out;
    GError *error = nullptr;
    const gint offset = atspi_text_get_caret_offset(text, &error);
    if (!error && offset >= 0) {
      out = extents(text, offset, false);
      // At the end of the text there is no character under the caret: take the right edge
      // of the one before.
      if (!out && offset > 0)
        out = extents(text, offset - 1, true);
    }
    if (error)
      g_error_free(error);
    g_object_unref(text);
    return out;
  }

private:
  static std::optional<CaretRect> extents(AtspiText *text, gint offset, bool right_edge) {
    GError *error = nullptr;
    AtspiRect *r = atspi_text_get_character_extents(text, offset, ATSPI_COORD_TYPE_SCREEN, &error);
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

  static void on_focus(AtspiEvent *event, void *data) {
    auto *self = static_cast<AtspiCaretLocator *>(data);
    if (event->detail1 == 1 && event->source) {
      if (self->focused_)
        g_object_unref(self->focused_);
      self->focused_ = static_cast<AtspiAccessible *>(g_object_ref(event->source));
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event); // handed over to us
  }

  AtspiEventListener *listener_ = nullptr;
  AtspiAccessible *focused_ = nullptr;
};

} // namespace

std::unique_ptr<CaretLocator> make_platform_caret_locator() {
  return std::make_unique<AtspiCaretLocator>();
}

} // namespace tovk::host
