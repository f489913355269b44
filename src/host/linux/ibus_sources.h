#pragma once
// The daemon's input source: typing on selects the engine, and the user's own source (an
// English layout, a Russian m17n engine) is selected again when typing goes off, when the
// program ends, and after a crash at the next start. The user choosing another source
// switches typing off. Loop thread.
#include <functional>
#include <string>
#include <vector>

#include "host/input_source.h"
#include "host/user_input_source.h"

namespace tovk::host::linux_host {

class IbusDaemon;

class IbusSources {
public:
  // `let_go`: the desktop gave the keys to another source; typing is off from here.
  IbusSources(IbusDaemon &daemon, std::function<void()> let_go);

  // Whether an earlier run left a source of the user's to give back (it was killed).
  static bool left_by_earlier_run();

  // Typing goes on: the engine is selected.
  void typing_on();
  // Typing goes off: give_back() next.
  void typing_off();
  // Selects the user's own source again where the daemon's is this program's engine, then
  // calls `done` (also when there is nothing to do or no answer).
  void give_back(std::function<void()> done);

  // The engine was registered: what the daemon has is read and the engine selected if
  // typing is on; a source an earlier run kept is given back. Then `then`.
  void registered(std::function<void()> then);
  // The daemon reports its source changed.
  void changed(const std::string &name);
  // The connection to the daemon went.
  void lost();
  // Whether typing holds (or is about to hold) the daemon's source.
  bool on() const { return owner_.on(); }

  // The program is ending. The daemon drops its input source along with the engine's
  // component, whatever the source is, so the engine leaves first, and the source the user
  // had is then selected again from a plain connection, whose choice outlives this process.
  void leave();

private:
  void read(std::function<void(std::string)> then);
  void make_global();

  IbusDaemon &daemon_;
  std::function<void()> let_go_;
  InputSourceOwner owner_;
  UserInputSource user_;
  std::string daemon_source_;        // the daemon's source as last reported or selected
  std::vector<std::string> preload_; // the daemon's sources, from its settings
};

} // namespace tovk::host::linux_host
