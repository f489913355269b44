#pragma once
// The phonetic engine as the engine benchmarks build it, and the key codes they type.
#include <cstdint>
#include <memory>
#include <string>

#include "nuvak/engine.h"
#include "nuvak/keycodes.h"
#include "nuvak/phonetic_method.h"
#include "user_dir.h"

namespace tovk::bench {

inline std::uint16_t code_of(char c) {
  for (const nuvak::EngineKeyCode &k : nuvak::ENGINE_KEY_CODES)
    if (k.character == c)
      return k.code;
  return 0;
}

// A fresh engine with no user files and the built-in word finder, as the program's engine
// has it.
inline std::unique_ptr<nuvak::InputEngine> new_engine() {
  nuvak::EngineConfig config;
  config.layout = std::string(nuvak::LAYOUT_VELTO_PHONETIC);
  config.user_dir = empty_user_dir();
  config.phonetic_suggestions = true;
  return std::make_unique<nuvak::InputEngine>(config, nuvak::builtin_engine_tables(),
                                              nuvak::create_phonetic_typing(config));
}

} // namespace tovk::bench
