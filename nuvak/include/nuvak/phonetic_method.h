#pragma once
// The phonetic input method ("velto_phonetic"): Roman keys are transcribed by the Velto rules
// and, with `phonetic_suggestions`, ranked against the dictionary, autocorrections, suffixes,
// emoji and the user's earlier choices. Keeps two files in the configuration's `user_dir`.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvak/config.h"
#include "nuvak/input_method.h"

namespace nuvak {

// The user's corrections: typed Roman word -> corrected Roman spelling. Read when the method is
// built and by `refresh_user_data` when the file is newer; never written by the engine.
inline constexpr std::string_view USER_AUTOCORRECT_FILE = "autocorrect.json";
// Remembered choices: typed Roman word -> chosen Bangla word. Rewritten whole (atomically)
// after the user chooses a candidate other than the preselected one: the choice counts at
// once, and the file is written a moment later on a thread of its own (ChoiceFileWriting),
// with every choice made by then, and when the method is destroyed.
inline constexpr std::string_view CANDIDATE_SELECTION_FILE = "phonetic-candidate-selection.json";

// Dictionary words a Roman word (without its surrounding punctuation) can spell, unique, in any
// order: `words` as its letters read, `inherent_a` those found only by reading a typed "a" after
// a consonant as the inherent vowel (rahim: রহিম), which rank below the others, and `loose`
// those found only by reading a plain stop as its aspirate (dormo: ধর্ম), which rank lower still
// and are offered only when running text uses them.
struct FoundWords {
  FoundWords() = default;
  FoundWords(std::vector<std::string> plain) : words(std::move(plain)) {} // NOLINT: implicit
  FoundWords(std::vector<std::string> plain, std::vector<std::string> inherent,
             std::vector<std::string> loosely = {})
      : words(std::move(plain)), inherent_a(std::move(inherent)), loose(std::move(loosely)) {}
  std::vector<std::string> words;
  std::vector<std::string> inherent_a;
  std::vector<std::string> loose;
};
using PhoneticWordSearch = std::function<FoundWords(std::string_view roman)>;

// How the remembered choices reach their file.
struct ChoiceFileWriting {
  // How long after a choice the file is written, so that the choices of that moment share
  // one write.
  std::chrono::milliseconds delay{500};
  // Replaces the whole file with `bytes`; empty: an atomic write (temporary file, flush to
  // disk, rename) into a folder that must exist. Called on the writer's thread.
  std::function<std::expected<void, std::string>(const std::filesystem::path &file,
                                                 std::string_view bytes)>
      write;
};

// Reads the user files of `config.user_dir` and builds the method. Temporary files that a
// killed write of the selection file left beside it are removed first. A missing, unreadable or
// damaged file never fails the build: its good members are kept, and a damaged selection file
// is set aside as "NAME.{UTC time}.bak", never over an earlier copy, before the engine first
// writes that file. `search` empty means the
// word finder over the built-in dictionary, whose words no running text uses rank lower.
// Calling thread only.
std::unique_ptr<InputMethod> create_phonetic_typing(const EngineConfig &config,
                                                    PhoneticWordSearch search = {},
                                                    ChoiceFileWriting writing = {});

} // namespace nuvak
