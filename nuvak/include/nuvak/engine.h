#pragma once
// The input engine: a configuration copy, the shared tables and the method the
// layout chose. Owned by one thread; operations are not re-entrant.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "nuvak/candidates.h"
#include "nuvak/config.h"
#include "nuvak/input_method.h"
#include "nuvak/tables.h"

namespace nuvak {

class InputEngine {
public:
  InputEngine(EngineConfig config, std::shared_ptr<const EngineTables> tables,
              std::unique_ptr<InputMethod> method);

  const EngineConfig &config() const { return config_; }
  const EngineTables &tables() const { return *tables_; }

  // Each forwards to the method with the engine's own tables and configuration.
  CandidateList press_key(std::uint16_t key, std::uint8_t modifier, std::uint8_t selection);
  void choose_candidate(std::size_t index);
  void refresh_user_data();
  bool has_pending_input() const;
  void reset_input();
  CandidateList press_backspace(bool ctrl);
  // Writes what the method holds back for its user files; also done when the engine goes.
  void save_user_files();

private:
  class Busy;
  EngineConfig config_;
  std::shared_ptr<const EngineTables> tables_;
  std::unique_ptr<InputMethod> method_;
  mutable bool busy_ = false;
};

// The method for `config.layout`: the phonetic method for "velto_phonetic", the
// Qirel method for "qirel", the fixed-layout method for a layout file path.
// Error: a layout file that cannot be used (its text says why).
std::expected<std::unique_ptr<InputMethod>, std::string>
create_input_method(const EngineConfig &config);

// Copies the configuration, takes the built-in tables and creates the method.
std::expected<InputEngine, std::string> create_input_engine(const EngineConfig &config);

} // namespace nuvak
