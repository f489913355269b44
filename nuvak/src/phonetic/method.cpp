#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "base/atomic_file.h"
#include "base/os.h"
#include "choice_file.h"
#include "mirvuk/velto/suggest.h"
#include "mirvuk/word_frequency.h"
#include "mirvuk/word_set.h"
#include "nuvak/keycodes.h"
#include "nuvak/phonetic_method.h"
#include "suggestion.h"
#include "user_files.h"
#include "utility/log.h"
#include "utility/punctuation.h"

namespace nuvak {
namespace {

namespace fs = std::filesystem;

// After these keys the list keeps the caller's selection: the word is being closed, and the
// caller commits what it holds rather than a different preselection.
constexpr std::string_view KEEP_SELECTION_CHARS = "!'),-.:;?]_}\"";

fs::file_time_type unix_epoch() {
  return fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{});
}

// The built-in word search and frequency look-ups, sharing one search. A word typed key by key
// searches each prefix once; the search continues from the states the previous prefix reached.
// It reads plain stops loosely too, in the same walk: a second search for those alone, made
// only where the other readings find few words, would walk the plain readings again and cost
// more than it saves. The words a search found have their frequency class where the search
// found them in the dictionary; other words are looked up in the frequency set, going on from
// the word looked up before.
void use_builtin_words(PhoneticState &state) {
  struct Words {
    mirvuk::PhoneticSearch search{mirvuk::build_phonetic_suggester(), true};
    mirvuk::WordFrequencyWalk walk{mirvuk::builtin_word_frequencies()};
  };
  auto words = std::make_shared<Words>();
  state.search = [words](std::string_view roman) {
    mirvuk::PhoneticWords found = words->search.search(roman);
    return FoundWords(std::move(found.words), std::move(found.inherent_a), std::move(found.loose));
  };
  state.word_frequency = [words](std::string_view word) {
    if (const auto known = words->search.found_frequency(word))
      return *known;
    return words->walk(word);
  };
}

// What the word cache and the lists of a key take for the first few thousand words typed.
constexpr std::size_t HEAP_RESERVE_BYTES = 768 * 1024;

// Grows the calling thread's heap by `bytes` and backs every page now, then frees all of it
// but the highest block, which stays allocated so that the heap keeps the rest below it. The
// word cache grows with every new word typed, and a first touch of a page costs tens of
// microseconds on a virtual machine and now and then milliseconds: those first touches would
// fall on keys the user waits for. The blocks are smaller than what the allocator maps on its
// own.
void reserve_heap(std::size_t bytes) {
  constexpr std::size_t BLOCK = 32 * 1024;
  std::vector<void *> blocks;
  blocks.reserve(bytes / BLOCK);
  for (std::size_t n = 0; n < bytes; n += BLOCK) {
    void *block = std::malloc(BLOCK);
    if (block == nullptr)
      break;
    tovk::os::back_pages({static_cast<std::byte *>(block), BLOCK});
    blocks.push_back(block);
  }
  if (blocks.empty())
    return;
  const auto highest = std::ranges::max_element(
      blocks, {}, [](void *block) { return reinterpret_cast<std::uintptr_t>(block); });
  struct Free {
    void operator()(void *block) const { std::free(block); }
  };
  static std::unique_ptr<void, Free> fence; // held for the process
  fence.reset(*highest);
  blocks.erase(highest);
  for (void *block : blocks)
    std::free(block);
}

class PhoneticTyping final : public InputMethod {
public:
  PhoneticTyping(const EngineConfig &config, PhoneticWordSearch search, ChoiceFileWriting writing)
      : state_(std::move(search)) {
    if (!state_.search) {
      builtin_ = true;
      use_builtin_words(state_);
    }
    read_selection_file(config, std::move(writing));
    read_autocorrect_file(config, /*at_creation=*/true);
  }

  CandidateList press_key(std::uint16_t key, std::uint8_t, std::uint8_t selection,
                          const EngineTables &tables, const EngineConfig &config) override {
    const std::optional<char> c = accept_engine_key(key);
    if (!c)
      return current(tables, config);
    state_.input += *c;
    CandidateList result = compute_phonetic_candidates(state_, tables, config);
    if (auto *many = std::get_if<CandidateList::Many>(&result.value);
        many && KEEP_SELECTION_CHARS.find(*c) != std::string_view::npos)
      many->selected_index = selection;
    return result;
  }

  void choose_candidate(std::size_t index, const EngineConfig &config) override {
    // The range is the caller's precondition; a stale index must not read past the list.
    if (index != state_.preselected_index && config.phonetic_suggestions &&
        index < state_.ranked.size()) {
      const SplitWord name = split_punctuation(state_.input, false);
      const SplitWord value = split_punctuation(state_.ranked[index].text, true);
      state_.remembered_choices.insert_or_assign(std::string(name.middle),
                                                 std::string(value.middle));
      state_.unsaved_choices.emplace_back(name.middle);
      hand_over_choices();
    }
    state_.input.clear();
  }

  void save_user_files() override { choice_file_->flush(); }

  void refresh_user_data(const EngineConfig &config) override {
    read_autocorrect_file(config, /*at_creation=*/false);
  }

  bool has_pending_input() const override { return !state_.input.empty(); }

  // Once a process, with the built-in word data: its pages are mapped, and a word is typed on
  // a state of its own, which is then dropped, so that the code and the tables the first keys
  // run are mapped too. Else every first touch of them would fall on a key the user waits for.
  void prepare(const EngineTables &tables, const EngineConfig &config) override {
    if (!builtin_)
      return;
    static std::once_flag once;
    std::call_once(once, [&] {
      reserve_heap(HEAP_RESERVE_BYTES);
      mirvuk::prepare_builtin_data();
      PhoneticState scratch({}, /*word_cache_capacity=*/16);
      use_builtin_words(scratch);
      for (char c : std::string_view("ghorer")) {
        scratch.input += c;
        compute_phonetic_candidates(scratch, tables, config);
      }
    });
  }

  void reset_input() override { state_.input.clear(); }

  CandidateList press_backspace(bool ctrl, const EngineTables &tables,
                                const EngineConfig &config) override {
    if (state_.input.empty())
      return CandidateList::empty();
    if (ctrl) {
      state_.input.clear();
      return CandidateList::empty();
    }
    state_.input.pop_back(); // ASCII only: one byte per key
    if (state_.input.empty())
      return CandidateList::empty();
    return compute_phonetic_candidates(state_, tables, config);
  }

private:
  // The answer for the input as it stands.
  CandidateList current(const EngineTables &tables, const EngineConfig &config) {
    if (state_.input.empty())
      return CandidateList::empty();
    return compute_phonetic_candidates(state_, tables, config);
  }

  void read_selection_file(const EngineConfig &config, ChoiceFileWriting writing) {
    const fs::path file = config.user_dir / CANDIDATE_SELECTION_FILE;
    // Left by writes that were killed half-way; no writer of this file runs yet.
    if (const std::size_t stale = tovk::files::remove_stale_temporaries(file))
      log_message(LogLevel::Info, "phonetic method: removed " + std::to_string(stale) +
                                      " unfinished copies of " + tovk::os::path_to_utf8(file));
    UserMapFile read = read_user_map(file);
    const bool damaged =
        read.state == UserMapFile::State::Damaged || read.state == UserMapFile::State::Unreadable;
    if (damaged)
      log_message(LogLevel::Warn, "phonetic method: " + tovk::os::path_to_utf8(file) + " " +
                                      read.problem +
                                      "; it will be moved to .bak before it is rewritten");
    state_.remembered_choices = std::move(read.map);
    // The writer keeps its own copy, so that a write never reads what the keys change.
    choice_file_ = std::make_unique<ChoiceFileWriter>(file, state_.remembered_choices, damaged,
                                                      std::move(writing));
  }

  // The changed choices, derived ones included, go to the file's writer: a few members,
  // whatever the size of the file.
  void hand_over_choices() {
    std::vector<ChoiceFileWriter::Change> changes;
    changes.reserve(state_.unsaved_choices.size());
    for (std::string &name : state_.unsaved_choices)
      if (auto it = state_.remembered_choices.find(name); it != state_.remembered_choices.end())
        changes.emplace_back(std::move(name), it->second);
    state_.unsaved_choices.clear();
    choice_file_->update(std::move(changes));
  }

  // At creation a file that cannot be opened leaves an empty map at the epoch, so a file made
  // or mended later counts as newer; at a reload it changes nothing. A newer file replaces the
  // map.
  void read_autocorrect_file(const EngineConfig &config, bool at_creation) {
    const fs::path file = config.user_dir / USER_AUTOCORRECT_FILE;
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(file, ec);
    if (!ec && !at_creation && time <= user_autocorrect_time_)
      return;
    UserMapFile read = ec ? UserMapFile{} : read_user_map(file);
    switch (read.state) {
    case UserMapFile::State::Unreadable:
      log_message(LogLevel::Warn,
                  "phonetic method: " + tovk::os::path_to_utf8(file) + " " + read.problem);
      [[fallthrough]];
    case UserMapFile::State::Missing: // also when removed since its time was read
      if (at_creation) {
        state_.user_autocorrect.clear();
        user_autocorrect_time_ = unix_epoch();
      }
      return;
    case UserMapFile::State::Damaged:
      log_message(LogLevel::Warn,
                  "phonetic method: " + tovk::os::path_to_utf8(file) + " " + read.problem);
      // A file that holds no usable object keeps the corrections read before it.
      if (read.map.empty() && !at_creation) {
        user_autocorrect_time_ = time;
        return;
      }
      break;
    case UserMapFile::State::Read:
      break;
    }
    state_.user_autocorrect = std::move(read.map);
    user_autocorrect_time_ = time;
  }

  PhoneticState state_;
  fs::file_time_type user_autocorrect_time_ = unix_epoch();
  // Writes what is still pending when the method goes.
  std::unique_ptr<ChoiceFileWriter> choice_file_;
  bool builtin_ = false; // the built-in word search and frequencies
};

} // namespace

std::unique_ptr<InputMethod> create_phonetic_typing(const EngineConfig &config,
                                                    PhoneticWordSearch search,
                                                    ChoiceFileWriting writing) {
  return std::make_unique<PhoneticTyping>(config, std::move(search), std::move(writing));
}

} // namespace nuvak
