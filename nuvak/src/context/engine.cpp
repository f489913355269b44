#include "nuvak/engine.h"

#include <cstdio>
#include <cstdlib>

#include "base/os.h"
#include "nuvak/fixed_layout.h"
#include "nuvak/phonetic_method.h"
#include "nuvak/qirel_method.h"

namespace nuvak {

// Marks an operation in progress; a second one on the same engine is a broken
// invariant (the engine belongs to one thread and its methods are not re-entrant).
class InputEngine::Busy {
public:
  explicit Busy(const InputEngine &engine) : flag_(engine.busy_) {
    if (flag_) {
      std::fputs("nuvak: engine operation began while another was in progress\n", stderr);
      std::abort();
    }
    flag_ = true;
  }
  ~Busy() { flag_ = false; }
  Busy(const Busy &) = delete;
  Busy &operator=(const Busy &) = delete;

private:
  bool &flag_;
};

InputEngine::InputEngine(EngineConfig config, std::shared_ptr<const EngineTables> tables,
                         std::unique_ptr<InputMethod> method)
    : config_(std::move(config)), tables_(std::move(tables)), method_(std::move(method)) {
  method_->prepare(*tables_, config_);
}

CandidateList InputEngine::press_key(std::uint16_t key, std::uint8_t modifier,
                                     std::uint8_t selection) {
  Busy busy(*this);
  return method_->press_key(key, modifier, selection, *tables_, config_);
}

void InputEngine::choose_candidate(std::size_t index) {
  Busy busy(*this);
  method_->choose_candidate(index, config_);
}

void InputEngine::refresh_user_data() {
  Busy busy(*this);
  method_->refresh_user_data(config_);
}

bool InputEngine::has_pending_input() const {
  Busy busy(*this);
  return method_->has_pending_input();
}

void InputEngine::reset_input() {
  Busy busy(*this);
  method_->reset_input();
}

CandidateList InputEngine::press_backspace(bool ctrl) {
  Busy busy(*this);
  return method_->press_backspace(ctrl, *tables_, config_);
}

void InputEngine::save_user_files() {
  Busy busy(*this);
  method_->save_user_files();
}

std::expected<std::unique_ptr<InputMethod>, std::string>
create_input_method(const EngineConfig &config) {
  if (config.layout == LAYOUT_QIREL)
    return create_qirel_typing();
  if (config.layout == LAYOUT_VELTO_PHONETIC)
    return create_phonetic_typing(config);
  auto layout_map = read_fixed_layout_file(tovk::os::path_from_utf8(config.layout));
  if (!layout_map)
    return std::unexpected(std::move(layout_map.error()));
  return create_fixed_layout_typing(std::move(*layout_map));
}

std::expected<InputEngine, std::string> create_input_engine(const EngineConfig &config) {
  EngineConfig copy = config;
  std::shared_ptr<const EngineTables> tables = builtin_engine_tables();
  auto method = create_input_method(copy);
  if (!method)
    return std::unexpected(std::move(method.error()));
  return InputEngine(std::move(copy), std::move(tables), std::move(*method));
}

} // namespace nuvak
