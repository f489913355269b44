#pragma once
// The engine's first choice for a word, as the typing drivers compare typed text with it: a
// real engine worker on a user folder of its own, removed again when the object ends.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "phonetic/engine_worker.h"

namespace tovk::driver {

class EngineChoice {
public:
  // `name` names the temporary user folder; ok() says whether the engine started.
  explicit EngineChoice(const std::string &name)
      : dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    if (auto started =
            phonetic::PhoneticWorker::start(phonetic::real_engine_factory(dir_.string())))
      worker_ = std::move(*started);
  }
  ~EngineChoice() {
    worker_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  EngineChoice(const EngineChoice &) = delete;
  EngineChoice &operator=(const EngineChoice &) = delete;

  bool ok() const { return worker_ != nullptr; }

  // The selected suggestion for `word`, or the word itself where the engine gives none.
  std::string operator()(const std::string &word) const {
    auto reply =
        worker_->suggest(word, std::chrono::steady_clock::now() + std::chrono::seconds(60));
    if (!reply || !*reply || (**reply).suggestions.empty())
      return word;
    const auto &a = **reply;
    return a.suggestions[std::min<std::size_t>(a.selected_index, a.suggestions.size() - 1)];
  }

private:
  std::filesystem::path dir_;
  std::shared_ptr<phonetic::PhoneticWorker> worker_;
};

} // namespace tovk::driver
