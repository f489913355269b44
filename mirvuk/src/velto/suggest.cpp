#include "mirvuk/velto/suggest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include <mirvuk_json_data.h>
#include <mirvuk_wordsets.h>
#include <nlohmann/json.hpp>

#include "word_set/utf8_p.h"

namespace mirvuk {

const std::array<std::string_view, 23> OPTIONAL_SUFFIXES = {
    "ঁ",  "ঃ", "্",   "্ঁ",  "্ঃ",       //
    "্ব", "্বঁ", "্বঃ", "্ব্", "্ব্ঁ", "্ব্ঃ", //
    "্ম", "্মঁ", "্মঃ", "্ম্", "্ম্ঁ", "্ম্ঃ", //
    "্য", "্যঁ", "্যঃ", "্য্", "্য্ঁ", "্য্ঃ",
};

const std::array<char32_t, 61> BANGLA_ALPHABET = {
    // vowels
    U'অ', U'আ', U'ই', U'ঈ', U'উ', U'ঊ', U'ঋ', U'এ', U'ঐ', U'ও', U'ঔ',
    // vowel signs
    U'া', U'ি', U'ী', U'ু', U'ূ', U'ৃ', U'ে', U'ৈ', U'ো', U'ৌ',
    // consonants, with ড় ঢ় য় as single code points
    U'ক', U'খ', U'গ', U'ঘ', U'ঙ', U'চ', U'ছ', U'জ', U'ঝ', U'ঞ', U'ট', U'ঠ', U'ড', U'ঢ', U'ণ', U'ত',
    U'থ', U'দ', U'ধ', U'ন', U'প', U'ফ', U'ব', U'ভ', U'ম', U'য', U'র', U'ল', U'শ', U'ষ', U'স', U'হ',
    U'ৎ', U'\u09DC', U'\u09DD', U'\u09DF',
    // signs
    U'ং', U'ঃ', U'ঁ', U'্'};

namespace {

[[noreturn]] void broken_data(std::string_view what) {
  std::fprintf(stderr, "mirvuk: broken built-in data: %.*s\n", static_cast<int>(what.size()),
               what.data());
  std::abort();
}

std::string_view embedded(std::span<const tovk::embed::File> files, std::string_view path) {
  const tovk::embed::File *file = tovk::embed::find(files, path);
  if (file == nullptr)
    broken_data(path);
  return file->data;
}

const WordSet &open_builtin(std::string_view path) {
  auto set = WordSet::open(embedded(mirvuk_wordsets(), path));
  if (!set)
    broken_data(std::string(path) + ": " + set.error());
  return *new WordSet(*set); // lives for the whole process
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Spellings sorted by key, with the length each shares with the one before, so
// a walk can resume from the shared prefix and skip keys behind a dead byte.
PhoneticSuggester::PreparedBlock prepare(const std::vector<std::string> &texts, bool optional) {
  PhoneticSuggester::PreparedBlock block;
  block.optional = optional;
  for (const std::string &text : texts)
    block.spellings.push_back({text, word_set_key(text)});
  std::sort(block.spellings.begin(), block.spellings.end(),
            [](const auto &a, const auto &b) { return a.key < b.key; });
  return block;
}

std::size_t shared_prefix(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i])
    ++i;
  return i;
}

struct State {
  WordSet::Node node;
  std::uint32_t parent;
  const PhoneticSuggester::Piece *piece;
};
constexpr std::uint32_t kNoParent = UINT32_MAX;

class Search {
public:
  explicit Search(const WordSet &dictionary) : dict_(dictionary) {
    arena_.reserve(64);
    arena_.push_back({dict_.root(), kNoParent, nullptr});
  }

  static constexpr std::uint32_t kRoot = 0;

  // Appends to `out` every state of `from` extended by every spelling of `block`
  // that the dictionary allows.
  void extend(const std::vector<std::uint32_t> &from, const PhoneticSuggester::PreparedBlock &block,
              std::vector<std::uint32_t> &out) {
    const auto &spellings = block.spellings;
    for (std::uint32_t id : from) {
      path_.assign(1, arena_[id].node);
      std::size_t valid = 0; // bytes of the previous key that walked
      bool failed = false;   // whether the previous key died at byte `valid`
      for (std::size_t i = 0; i < spellings.size(); ++i) {
        const std::string &key = spellings[i].key;
        const std::size_t lcp = i == 0 ? 0 : shared_prefix(spellings[i - 1].key, key);
        if (failed && lcp > valid)
          continue; // shares the dead byte
        std::size_t depth = std::min(lcp, valid);
        failed = false;
        path_.resize(depth + 1);
        for (; depth < key.size(); ++depth) {
          const auto next = dict_.step(path_[depth], static_cast<std::uint8_t>(key[depth]));
          if (!next) {
            failed = true;
            break;
          }
          path_.push_back(*next);
        }
        valid = depth;
        if (failed)
          continue;
        out.push_back(static_cast<std::uint32_t>(arena_.size()));
        arena_.push_back({path_[depth], id, &spellings[i]});
      }
    }
  }

  void collect(const std::vector<std::uint32_t> &ids, std::unordered_set<std::string> &found) {
    for (std::uint32_t id : ids) {
      if (!dict_.is_final(arena_[id].node))
        continue;
      pieces_.clear();
      for (std::uint32_t at = id; at != kNoParent && arena_[at].piece; at = arena_[at].parent)
        pieces_.push_back(arena_[at].piece);
      std::string text;
      for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it)
        text += (*it)->text;
      found.insert(std::move(text));
    }
  }

private:
  const WordSet &dict_;
  std::vector<State> arena_;
  std::vector<WordSet::Node> path_;
  std::vector<const PhoneticSuggester::Piece *> pieces_;
};

// Length of the longest prefix of `text` that is a complete chunk key, and
// whether the walk over `text` ended exactly on one.
struct ChunkWalk {
  std::size_t longest_complete = 0;
  std::size_t walked = 0;
  bool ended_complete = false;
};

ChunkWalk walk_chunks(const WordSet &keys, std::string_view text) {
  ChunkWalk walk;
  WordSet::Node node = keys.root();
  for (char c : text) {
    const auto next = keys.step(node, static_cast<std::uint8_t>(c));
    if (!next)
      break;
    node = *next;
    ++walk.walked;
    if (keys.is_final(node))
      walk.longest_complete = walk.walked;
  }
  walk.ended_complete = walk.walked > 0 && keys.is_final(node);
  return walk;
}

std::vector<std::string> to_list(std::unordered_set<std::string> &&found) {
  std::vector<std::string> out;
  out.reserve(found.size());
  for (auto it = found.begin(); it != found.end();)
    out.push_back(std::move(found.extract(it++).value()));
  return out;
}

} // namespace

const WordSet &builtin_dictionary() {
  static const WordSet &set = open_builtin("dictionary.mvws");
  return set;
}

const WordSet &builtin_chunk_keys() {
  static const WordSet &set = open_builtin("chunk_keys.mvws");
  return set;
}

std::string normalise_roman(std::string_view text) {
  std::u32string chars;
  for (std::size_t pos = 0; pos < text.size();)
    chars.push_back(detail::decode_utf8(text, pos));
  std::size_t begin = 0, end = chars.size();
  while (begin < end && is_unicode_space(chars[begin]))
    ++begin;
  while (end > begin && is_unicode_space(chars[end - 1]))
    --end;
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    const char32_t c = chars[i];
    if ((c == 'o' || c == 'O') && (i == begin || !is_ascii_letter(chars[i - 1]))) {
      out.push_back('O');
    } else if (is_ascii_letter(c)) {
      out.push_back(static_cast<char>(c | 0x20));
    } else if ((c >= '0' && c <= '9') || c == '`') {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::expected<PhoneticSuggester, std::string>
PhoneticSuggester::from_data(std::string_view blocks_json,
                             std::vector<std::string> optional_suffixes, const WordSet &dictionary,
                             const WordSet &chunk_keys) {
  const auto json = nlohmann::json::parse(blocks_json, nullptr, false);
  if (json.is_discarded() || !json.is_object())
    return std::unexpected("blocks are not a JSON object");
  PhoneticSuggester s;
  for (const auto &[name, value] : json.items()) {
    if (!value.is_object())
      return std::unexpected("block " + name + " is not an object");
    const auto spellings = value.find("transliterate");
    if (spellings == value.end() || !spellings->is_array())
      return std::unexpected("block " + name + " has no transliterate array");
    Block block;
    for (const auto &spelling : *spellings) {
      if (!spelling.is_string())
        return std::unexpected("block " + name + " has a non-text spelling");
      block.transliterate.push_back(spelling.get<std::string>());
    }
    const auto optional = value.find("entireBlockOptional");
    if (optional != value.end() && !optional->is_null()) {
      if (!optional->is_boolean())
        return std::unexpected("block " + name + " has a non-boolean entireBlockOptional");
      block.entire_block_optional = optional->get<bool>();
    }
    s.prepared_.emplace(name,
                        prepare(block.transliterate, block.entire_block_optional.value_or(false)));
    s.blocks_.emplace(name, std::move(block));
  }
  s.prepared_suffixes_ = prepare(optional_suffixes, false);
  s.suffixes_ = std::move(optional_suffixes);
  s.dictionary_ = &dictionary;
  s.chunk_keys_ = &chunk_keys;
  return s;
}

const WordSet &PhoneticSuggester::dictionary() const {
  return dictionary_ ? *dictionary_ : builtin_dictionary();
}

const WordSet &PhoneticSuggester::chunk_keys() const {
  return chunk_keys_ ? *chunk_keys_ : builtin_chunk_keys();
}

PhoneticSuggester build_phonetic_suggester() {
  // Any set will do for parsing: the built-in sets are bound lazily below.
  static const std::string empty_set = build_word_set({});
  static const WordSet placeholder = *WordSet::open(empty_set);
  std::vector<std::string> suffixes(OPTIONAL_SUFFIXES.begin(), OPTIONAL_SUFFIXES.end());
  auto built = PhoneticSuggester::from_data(embedded(mirvuk_json_data(), "blocks.json"),
                                            std::move(suffixes), placeholder, placeholder);
  if (!built)
    broken_data("blocks.json: " + built.error());
  built->dictionary_ = nullptr;
  built->chunk_keys_ = nullptr;
  return std::move(*built);
}

std::vector<std::string> suggest_phonetic(const PhoneticSuggester &suggester,
                                          std::string_view text) {
  const std::string roman = normalise_roman(text);
  const WordSet &keys = suggester.chunk_keys();
  // The first chunk is the whole walk or nothing: no shorter key is tried.
  const ChunkWalk first = walk_chunks(keys, roman);
  if (!first.ended_complete)
    return {};
  const auto first_block = suggester.prepared_.find(roman.substr(0, first.walked));
  if (first_block == suggester.prepared_.end())
    return {};

  const auto &suffixes = suggester.prepared_suffixes_;
  Search search(suggester.dictionary());
  std::vector<std::uint32_t> states, grown;
  states.reserve(4);
  search.extend({Search::kRoot}, first_block->second, states);
  auto add_suffixes = [&] {
    grown.clear();
    search.extend(states, suffixes, grown);
    states.insert(states.end(), grown.begin(), grown.end());
  };
  add_suffixes();

  std::string_view rest = std::string_view(roman).substr(first.walked);
  while (!rest.empty() && !states.empty()) {
    const std::size_t len = walk_chunks(keys, rest).longest_complete;
    if (len == 0)
      break; // the remainder starts no key and is ignored
    const auto block = suggester.prepared_.find(std::string(rest.substr(0, len)));
    if (block == suggester.prepared_.end())
      break;
    grown.clear();
    search.extend(states, block->second, grown);
    if (block->second.optional)
      states.insert(states.end(), grown.begin(), grown.end());
    else
      states.swap(grown);
    add_suffixes();
    rest.remove_prefix(len);
  }

  std::unordered_set<std::string> found;
  search.collect(states, found);
  return to_list(std::move(found));
}

std::vector<std::string> suggest_bangla_prefix(std::string_view prefix) {
  return suggest_bangla_prefix(builtin_dictionary(), prefix);
}

std::vector<std::string> suggest_bangla_prefix(const WordSet &dictionary, std::string_view prefix) {
  if (prefix.empty())
    return {};
  const auto start = dictionary.walk(dictionary.root(), word_set_key(prefix));
  if (!start)
    return {};
  const std::size_t depth = detail::count_scalars(prefix) >= 4 ? 5 : 1;

  struct Letter {
    std::uint8_t byte;
    std::string text;
  };
  static const std::vector<Letter> letters = [] {
    std::vector<Letter> out;
    for (char32_t c : BANGLA_ALPHABET) {
      std::string text;
      text.push_back(static_cast<char>(0xE0 | (c >> 12)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      out.push_back({static_cast<std::uint8_t>(c & 0xFF), std::move(text)});
    }
    return out;
  }();

  // Every continuation of one to `depth` letters, each walked once.
  std::unordered_set<std::string> found;
  std::string text(prefix);
  auto visit = [&](auto &self, WordSet::Node node, std::size_t level) -> void {
    for (const Letter &letter : letters) {
      const auto next = dictionary.step(node, letter.byte);
      if (!next)
        continue;
      text += letter.text;
      if (dictionary.is_final(*next))
        found.insert(text);
      if (level + 1 < depth)
        self(self, *next, level + 1);
      text.resize(text.size() - letter.text.size());
    }
  };
  visit(visit, *start, 0);
  return to_list(std::move(found));
}

} // namespace mirvuk
