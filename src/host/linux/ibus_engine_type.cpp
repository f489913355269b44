#include "host/linux/ibus_engine_type.h"

#include <algorithm>

#include "base/utf8.h"

namespace tovk::host::linux_host {

namespace {

IbusEngineEvents *g_events = nullptr; // set before the type is registered

struct TovkIbusEngine {
  IBusEngine parent;
};
struct TovkIbusEngineClass {
  IBusEngineClass parent;
};

G_DEFINE_TYPE(TovkIbusEngine, tovk_ibus_engine, IBUS_TYPE_ENGINE)

void tovk_ibus_engine_init(TovkIbusEngine *) {}

void engine_destroy(IBusObject *object) {
  g_events->on_engine_gone(IBUS_ENGINE(object));
  IBUS_OBJECT_CLASS(tovk_ibus_engine_parent_class)->destroy(object);
}

void tovk_ibus_engine_class_init(TovkIbusEngineClass *klass) {
  IBUS_OBJECT_CLASS(klass)->destroy = engine_destroy;
  IBusEngineClass *engine = IBUS_ENGINE_CLASS(klass);
  engine->process_key_event = [](IBusEngine *e, guint keyval, guint keycode,
                                 guint state) -> gboolean {
    return g_events->on_key(e, keyval, keycode, state);
  };
  engine->focus_in = [](IBusEngine *e) {
    g_events->on_focus_in(e, {});
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->focus_in(e);
  };
  engine->focus_out = [](IBusEngine *e) {
    g_events->on_focus_out(e);
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->focus_out(e);
  };
  engine->focus_in_id = [](IBusEngine *e, const gchar *, const gchar *client) {
    g_events->on_focus_in(e, client ? client : "");
  };
  engine->focus_out_id = [](IBusEngine *e, const gchar *) { g_events->on_focus_out(e); };
  engine->reset = [](IBusEngine *e) { g_events->on_reset(e); };
  engine->set_capabilities = [](IBusEngine *e, guint caps) {
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->set_capabilities(e, caps);
    g_events->on_capabilities(e);
  };
  engine->set_surrounding_text = [](IBusEngine *e, IBusText *text, guint cursor, guint anchor) {
    if (text && ibus_text_get_text(text)) {
      // Positions count characters; the text before the caret, or before a selection.
      std::u32string all = utf8::to_utf32(ibus_text_get_text(text));
      std::u32string before =
          all.substr(0, std::min<std::size_t>(all.size(), std::min(cursor, anchor)));
      g_events->on_client_text(e, std::move(before), std::move(all));
    }
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->set_surrounding_text(e, text, cursor, anchor);
  };
  engine->set_cursor_location = [](IBusEngine *e, gint x, gint y, gint w, gint h) {
    g_events->on_cursor(e, x, y, w, h);
    IBUS_ENGINE_CLASS(tovk_ibus_engine_parent_class)->set_cursor_location(e, x, y, w, h);
  };
}

} // namespace

IBusEngine *ibus_engine_with_focus_id(GType type, const char *name, GDBusConnection *connection) {
  static unsigned next_id = 0;
  const std::string path = "/org/freedesktop/IBus/Engine/Tovra/" + std::to_string(++next_id);
  return IBUS_ENGINE(g_object_new(type, "engine-name", name, "object-path", path.c_str(),
                                  "connection", connection, "has-focus-id", TRUE, nullptr));
}

GType ibus_engine_type(IbusEngineEvents &events) {
  if (!g_events)
    g_events = &events;
  return tovk_ibus_engine_get_type();
}

} // namespace tovk::host::linux_host
