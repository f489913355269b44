#pragma once
// The interface of the engine's input methods. A method is owned by one engine
// and used by one operation at a time; it has no locks.
#include <cstddef>
#include <cstdint>

#include "nuvak/candidates.h"
#include "nuvak/config.h"
#include "nuvak/tables.h"

namespace nuvak {

// Bit of the modifier byte that selects the AltGr layer (read by the fixed layout).
inline constexpr std::uint8_t MODIFIER_ALTGR = 2;

class InputMethod {
public:
  virtual ~InputMethod() = default;

  // The user typed one key. `key` must be in ENGINE_KEY_CODES; `selection` is
  // the candidate index held by the caller.
  virtual CandidateList press_key(std::uint16_t key, std::uint8_t modifier, std::uint8_t selection,
                                  const EngineTables &tables, const EngineConfig &config) = 0;
  // The user committed candidate `index` of the last list (callers check the
  // range); the typed input is then forgotten.
  virtual void choose_candidate(std::size_t index, const EngineConfig &config) = 0;
  // Reloads user data changed on disk since it was read.
  virtual void refresh_user_data(const EngineConfig &config) = 0;
  virtual bool has_pending_input() const = 0;
  virtual void reset_input() = 0;
  // The user erased one character, or everything with `ctrl`.
  virtual CandidateList press_backspace(bool ctrl, const EngineTables &tables,
                                        const EngineConfig &config) = 0;
  // Writes now what the method holds back for its user files, and returns when that is
  // done. Destroying the method does the same.
  virtual void save_user_files() {}
  // Called when the engine is made, at the program's start: work that would otherwise make
  // the process's first keys wait is done here.
  virtual void prepare(const EngineTables &, const EngineConfig &) {}
};

} // namespace nuvak
