#pragma once
// Dictionary word search: which dictionary words a Roman word can spell
// (`suggest_phonetic`), and which words continue a Bangla prefix by a few
// letters (`suggest_bangla_prefix`). Searches are pure functions of their
// arguments and read-only data; any thread may run them at once. Results are
// unique and in no defined order: callers sort them.
#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirvuk/block_table.h"
#include "mirvuk/word_set.h"

namespace mirvuk {

// The 23 suffixes that may follow any chunk, in their fixed order.
extern const std::array<std::string_view, 23> OPTIONAL_SUFFIXES;
// The 61 letters and signs that may extend a Bangla prefix, in their fixed order.
extern const std::array<char32_t, 61> BANGLA_ALPHABET;

// One chunk's Bangla spellings, in file order.
struct Block {
  std::vector<std::string> transliterate;
  std::optional<bool> entire_block_optional;
};

// The built-in dictionary and chunk-key word-sets, opened on first use (once per
// process, safe from several threads). Broken built-in data ends the process.
const WordSet &builtin_dictionary();
const WordSet &builtin_chunk_keys();
// The dictionary words that running text uses (the rest are rare forms and spellings), each
// with how often: read with `word_frequency_in` (mirvuk/word_frequency.h).
const WordSet &builtin_word_frequencies();
// Opens the built-in sets and the block table and maps all their pages, so that no key of the
// process waits for a page of them: for the program's start. Once per process; any thread.
void prepare_builtin_data();

class PhoneticSuggester {
public:
  // A word finder over given data. The word-sets must outlive the finder; the
  // chunk-key set must hold exactly the blocks' member names. Fails with a text
  // naming the fault when the blocks JSON is not an object of block records.
  static std::expected<PhoneticSuggester, std::string>
  from_data(std::string_view blocks_json, std::vector<std::string> optional_suffixes,
            const WordSet &dictionary, const WordSet &chunk_keys);

  // Every block by its name; built from the compact table on the first call
  // (searches never need it). Safe from several threads.
  const std::unordered_map<std::string, Block> &blocks() const;
  const std::vector<std::string> &optional_suffixes() const;

  // The blocks and the optional suffixes in their searchable form; the suffixes
  // are the one block of their table.
  const BlockTable &block_table() const;
  const BlockTable &suffix_table() const;

  // The shared read-only data of a finder. Copies of a finder share it.
  struct Data;

private:
  friend PhoneticSuggester build_phonetic_suggester();
  PhoneticSuggester() = default; // only with data

  const WordSet &dictionary() const;
  const WordSet &chunk_keys() const;

  std::shared_ptr<const Data> data_;
  // Null for the built-in sets, which open lazily on the first search.
  const WordSet *dictionary_ = nullptr;
  const WordSet *chunk_keys_ = nullptr;

  friend class PhoneticSearch;
};

// The word finder over the built-in blocks and optional suffixes, read in place
// from the compiled-in table and shared by every finder of the process; broken
// built-in data ends the process.
PhoneticSuggester build_phonetic_suggester();

// Roman text to the dictionary words it can spell. Never fails: empty, blank or
// punctuation-only text gives an empty list.
std::vector<std::string> suggest_phonetic(const PhoneticSuggester &suggester,
                                          std::string_view text);

// What a Roman word spells: the dictionary words of `suggest_phonetic`, and the words found only
// by reading a typed "a" after a consonant as the inherent vowel (rahim: রহিম, padma: পদ্মা),
// which writers type so as well; and, from a search made `loose`, the words found only by
// reading a plain stop as its aspirate (dormo: ধর্ম, kota: কথা), at most two letters a word;
// over the built-in dictionary, only those that running text uses (the others are never
// offered). Each list sorted, no word in two.
struct PhoneticWords {
  std::vector<std::string> words;
  std::vector<std::string> inherent_a;
  std::vector<std::string> loose;
};

// `suggest_phonetic` that keeps where its last text's chunks led: a text that begins with the
// same chunks (the next prefix of a word typed one key at a time) continues from there instead
// of walking from the root again. The results are those of `suggest_phonetic`. One thread at a
// time. A `loose` search finds the loose words too, at about a quarter more search work a key.
class PhoneticSearch {
public:
  explicit PhoneticSearch(PhoneticSuggester suggester, bool loose = false);
  ~PhoneticSearch();
  PhoneticSearch(PhoneticSearch &&) noexcept;
  PhoneticSearch &operator=(PhoneticSearch &&) noexcept;

  std::vector<std::string> suggest(std::string_view text);
  // The same words, those of the inherent-vowel reading of "a" and the loose ones.
  PhoneticWords search(std::string_view text);
  // For a word the last search found, when the finder's dictionary is the built-in one, which
  // holds the frequency classes: the word's class in `builtin_word_frequencies()` (none when
  // running text does not use it), read at the node where the search found it. Else not known
  // here: none outside.
  std::optional<std::optional<std::uint8_t>> found_frequency(std::string_view word) const;
  // Makes now what a text's first chunk leads to for every block, which each block's first
  // search makes otherwise, once per finder's data: for the program's start.
  void prepare_first_steps();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Dictionary words that are `prefix` followed by one letter of `BANGLA_ALPHABET`
// (prefix of one to three characters) or by one to five (four or more). The
// prefix itself is never in the result. The prefix may write ড় ঢ় য় in either form; results use
// the single code points.
std::vector<std::string> suggest_bangla_prefix(std::string_view prefix);
std::vector<std::string> suggest_bangla_prefix(const WordSet &dictionary, std::string_view prefix);

// The ASCII chunk string a Roman text is searched by: trimmed, letters folded to
// lower case, "O" for an o that starts the text or follows a non-letter,
// anything but letters, digits and backticks dropped.
std::string normalise_roman(std::string_view text);

} // namespace mirvuk
