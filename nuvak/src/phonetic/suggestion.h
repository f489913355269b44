#pragma once
// Candidate computation of the phonetic method: the typed Roman input to a ranked list of
// Bangla candidates, with the remembered choice preselected. Engine thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nuvak/candidates.h"
#include "nuvak/config.h"
#include "nuvak/phonetic_method.h"
#include "nuvak/tables.h"
#include "pelkin/parser.h"

namespace nuvak {

// A base and a Bangla suffix joined: য় between a vowel or kar and a suffix that starts with a
// kar; a final ং becomes ঙ and a final ৎ becomes ত before the suffix; otherwise concatenated.
// An empty base joins plainly (the suffix alone).
std::string join_suffix(std::string_view base, std::string_view suffix);

// Word candidates by typed word (the autocorrection, then the dictionary words), least recently
// used first out. A tray process runs for weeks, so the cache is bounded; the bound is far
// above what one word's prefixes and suffix heads need, so evictions never change a result
// while a word is typed.
class WordCache {
public:
  static constexpr std::size_t DEFAULT_CAPACITY = 10'000;

  // The index is made for the whole capacity now, when the engine is made: grown as words
  // come, it would be rebuilt at a key the user waits for, at ever larger sizes.
  explicit WordCache(std::size_t capacity = DEFAULT_CAPACITY) : capacity_(capacity) {
    index_.reserve(capacity);
  }
  WordCache(const WordCache &) = delete;
  WordCache &operator=(const WordCache &) = delete;

  // What is known of a candidate, a bit each: a dictionary word that no running text uses, so
  // that forms joined to it need not look again; found only by reading a typed "a" as the
  // inherent vowel, so that forms joined to it rank as low; found only by a loose reading, which
  // takes no suffixes.
  static constexpr std::uint8_t RARE = 1;
  static constexpr std::uint8_t INHERENT_A = 2;
  static constexpr std::uint8_t LOOSE = 4;

  // A word's candidates and their flags, one a candidate; no flags when they are not known.
  // One list of bytes, not a list of bits each: a key makes and reads them for every candidate.
  struct Words {
    std::vector<RankedCandidate> candidates;
    std::vector<std::uint8_t> flags;
  };

  // The word's candidates, marked as just used; nullptr when not cached. Valid until the next
  // `insert`.
  const std::vector<RankedCandidate> *find(std::string_view word);
  const Words *find_words(std::string_view word);
  // Caches the word's candidates (the word must not be cached), evicting the least recently
  // used entry beyond the capacity. `flags` is empty or holds every candidate's.
  const std::vector<RankedCandidate> &insert(std::string_view word,
                                             std::vector<RankedCandidate> candidates,
                                             std::vector<std::uint8_t> flags = {});
  std::size_t size() const { return index_.size(); }
  bool contains(std::string_view word) const { return index_.contains(word); }

private:
  // An entry lives in the index's own node, which never moves, and is linked from there into
  // the order of use: one allocation a word.
  struct Entry {
    Words words;
    const std::string *word = nullptr; // its key in the index
    Entry *newer = nullptr;
    Entry *older = nullptr;
  };
  void unlink(Entry &entry);
  void link_as_newest(Entry &entry);

  std::size_t capacity_;
  std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> index_;
  Entry *newest_ = nullptr;
  Entry *oldest_ = nullptr;
};

// A ranked candidate whose text lies in the word cache or in `PhoneticState::joined` or
// `owned`, where it stays until the next computation: a text is copied once, into the list
// returned.
struct RankedText {
  std::string_view text;
  CandidateKind kind = CandidateKind::Autocorrected;
  std::uint8_t score = 0;
};

// How a dictionary word's rank moves from its distance: `extra` is added to its score.
struct WordRank {
  int extra = 0;
  std::uint8_t frequency = 0;
  bool rare = false;
};

// The state of the phonetic method that the computation reads and writes.
struct PhoneticState {
  explicit PhoneticState(PhoneticWordSearch search_words,
                         std::size_t word_cache_capacity = WordCache::DEFAULT_CAPACITY)
      : search(std::move(search_words)), word_cache(word_cache_capacity) {
    input.reserve(20);
    ranked.reserve(10);
    conversion.reserve(60);
  }

  std::string input;                   // the typed Roman characters
  std::vector<RankedText> ranked;      // the last computation's candidates, in rank order
  std::vector<RankedCandidate> joined; // the last computation's forms joined to suffixes
  std::deque<std::string> owned;       // the last computation's other texts
  std::vector<std::uint32_t> slots;    // the table that finds texts twice among the candidates
  std::string conversion;              // the transcription of the last word
  // Room the computation works in, kept from key to key so that it is allocated once.
  std::vector<WordRank> ranks;
  std::vector<std::pair<std::string_view, std::size_t>> emoji_found;
  PhoneticWordSearch search;
  // Whether running text uses a dictionary word; empty ranks every word by distance alone.
  std::function<bool(std::string_view)> word_in_use;
  // How often running text uses a dictionary word, as a class of 0 (not counted) to 11
  // (mirvuk/word_frequency.h), none when no running text uses it; answers `word_in_use` too
  // when set, in one look-up. Empty leaves frequency out of the ranking.
  std::function<std::optional<std::uint8_t>(std::string_view)> word_frequency;
  WordCache word_cache;
  TextMap user_autocorrect;
  pelkin::VeltoTranscriber transcriber;
  TextMap remembered_choices;
  // Names of `remembered_choices` changed since they were last handed to the file's writer.
  std::vector<std::string> unsaved_choices;
  std::size_t preselected_index = 0;
};

// Turns `state.input` into a `CandidateList`: one transcription with `phonetic_suggestions`
// off, otherwise the ranked candidates. Updates `ranked`, `conversion`, `word_cache`,
// `remembered_choices` (in memory; choices derived through suffixes, named in
// `unsaved_choices`) and `preselected_index`.
CandidateList compute_phonetic_candidates(PhoneticState &state, const EngineTables &tables,
                                          const EngineConfig &config);

} // namespace nuvak
