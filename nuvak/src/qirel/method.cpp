#include "nuvak/qirel_method.h"

#include <string>

#include "nuvak/keycodes.h"
#include "pelkin/qirel.h"

namespace nuvak {
namespace {

class QirelTyping final : public InputMethod {
public:
  QirelTyping() : transcriber_(pelkin::build_qirel_transcriber()) { input_.reserve(20); }

  CandidateList press_key(std::uint16_t key, std::uint8_t, std::uint8_t, const EngineTables &,
                          const EngineConfig &config) override {
    if (const std::optional<char> c = accept_engine_key(key))
      input_ += *c;
    return transcription(config);
  }

  void choose_candidate(std::size_t, const EngineConfig &) override { input_.clear(); }
  void refresh_user_data(const EngineConfig &) override {}
  bool has_pending_input() const override { return !input_.empty(); }
  void reset_input() override { input_.clear(); }

  CandidateList press_backspace(bool ctrl, const EngineTables &,
                                const EngineConfig &config) override {
    if (ctrl)
      input_.clear();
    if (!input_.empty())
      input_.pop_back(); // keys are ASCII: one byte each
    if (input_.empty())
      return CandidateList::empty();
    return transcription(config);
  }

private:
  // An empty answer means nothing is pending: input that writes nothing (a lone
  // separator) shows itself.
  CandidateList transcription(const EngineConfig &config) const {
    std::string text = pelkin::transcribe_qirel(transcriber_, input_);
    if (text.empty() && !input_.empty())
      text = input_;
    return CandidateList::one(std::move(text), config.ansi_output);
  }

  std::string input_;
  pelkin::QirelTranscriber transcriber_;
};

} // namespace

std::unique_ptr<InputMethod> create_qirel_typing() {
  return std::make_unique<QirelTyping>();
}

} // namespace nuvak
