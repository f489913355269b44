#pragma once
// The engine type the daemon makes through this process's factory: its calls go to one
// receiver, on the engine's thread.
#include <string>

#include <ibus.h>

namespace tovk::host::linux_host {

class IbusEngineEvents {
public:
  virtual gboolean on_key(IBusEngine *engine, guint keyval, guint keycode, guint state) = 0;
  virtual void on_focus_in(IBusEngine *engine) = 0;
  virtual void on_focus_out(IBusEngine *engine) = 0;
  virtual void on_reset(IBusEngine *engine) = 0;
  // The client's text: all it reported, and the part before its caret (or selection).
  virtual void on_client_text(IBusEngine *engine, std::u32string before, std::u32string all) = 0;
  virtual void on_cursor(IBusEngine *engine, gint x, gint y, gint w, gint h) = 0;
  virtual void on_engine_gone(IBusEngine *engine) = 0;

protected:
  ~IbusEngineEvents() = default;
};

// Registers the type on first use, with `events` as the receiver for good. Loop thread.
GType ibus_engine_type(IbusEngineEvents &events);

} // namespace tovk::host::linux_host
