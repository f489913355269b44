#pragma once
// The engine type the daemon makes through this process's factory: its calls go to one
// receiver, on the engine's thread.
#include <string>

#include <ibus.h>

namespace tovk::host::linux_host {

class IbusEngineEvents {
public:
  virtual gboolean on_key(IBusEngine *engine, guint keyval, guint keycode, guint state) = 0;
  // `client`: the kind of client that has the focus now ("gtk3-im:mousepad", "xim", ...; the
  // daemon's own stand-in while no application has it is "fake"), empty when not told.
  virtual void on_focus_in(IBusEngine *engine, const std::string &client) = 0;
  virtual void on_focus_out(IBusEngine *engine) = 0;
  virtual void on_reset(IBusEngine *engine) = 0;
  // The client told what it can (engine->client_capabilities); the daemon tells a new
  // engine's first client only after its focus.
  virtual void on_capabilities(IBusEngine *engine) = 0;
  // The client's text: all it reported, and the part before its caret (or selection).
  virtual void on_client_text(IBusEngine *engine, std::u32string before, std::u32string all) = 0;
  virtual void on_cursor(IBusEngine *engine, gint x, gint y, gint w, gint h) = 0;
  virtual void on_engine_gone(IBusEngine *engine) = 0;

protected:
  ~IbusEngineEvents() = default;
};

// Registers the type on first use, with `events` as the receiver for good. Loop thread.
GType ibus_engine_type(IbusEngineEvents &events);

// A new engine of `type` on `connection` that asks the daemon to say which client each focus
// is in (the daemon then sends FocusInId and FocusOutId in place of FocusIn and FocusOut).
IBusEngine *ibus_engine_with_focus_id(GType type, const char *name, GDBusConnection *connection);

} // namespace tovk::host::linux_host
