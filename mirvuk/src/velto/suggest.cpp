#include "mirvuk/velto/suggest.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <unordered_set>

#include <mirvuk_wordsets.h>

#include "base/os.h"
#include "base/utf8.h"
#include "mirvuk/spelling.h"
#include "mirvuk/word_frequency.h"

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
  auto set = WordSet::open_compiled_in(embedded(mirvuk_wordsets(), path));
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

struct State {
  WordSet::Node node;
  std::uint32_t parent;
  std::string_view text; // the spelling that led here; empty at the root
  std::uint32_t size;    // bytes of the whole text from the root
  bool inherent_a;       // a typed "a" was read as the inherent vowel on the way here
  bool ends_inherent_a; // the last chunk was that "a": a word does not end so (padma: পদ্মা)
  std::uint8_t loose; // letters read loosely on the way here (extend_loosely)
};

// Whether `c`, ending a text, is a consonant that carries the inherent vowel: ক..হ, ড় ঢ় য়.
bool carries_inherent_vowel(char32_t c) {
  return (c >= 0x0995 && c <= 0x09B9) || c == 0x09DC || c == 0x09DD || c == 0x09DF;
}
constexpr std::uint32_t kNoParent = UINT32_MAX;

// A spelling of a block read loosely: its letters but the last, and the aspirate of that one.
struct LooseSpelling {
  std::string_view head;
  std::string_view head_key; // its word-set key
  std::string_view aspirate;
  std::uint8_t aspirate_key;
  bool same_head; // the spelling before of its block has this head too: it is walked once
  // The next spelling of its block whose head begins with another letter, or has none: where a
  // search goes on when the state has no transition on this head's first letter.
  std::uint32_t other_first = 0;
};

// Of every block of a table, the spellings that end in a plain stop whose aspirate the block
// does not spell in their place; those with a joiner (rare forms) are left out. Made once per
// table, not by each search: the bench and the program's first words start new searches.
class LooseSpellings {
public:
  LooseSpellings() = default;
  explicit LooseSpellings(const BlockTable &table) {
    starts_.reserve(table.block_count() + 1);
    for (std::uint32_t b = 0; b < table.block_count(); ++b) {
      starts_.push_back(static_cast<std::uint32_t>(spellings_.size()));
      const BlockTable::Entry block = table.entry(b);
      for (std::uint32_t j = block.first, end = block.first + block.count; j < end; ++j) {
        const BlockTable::Spelling spelling = table.spelling(j);
        const std::string_view text = spelling.text;
        if (text.size() < 3 || spelling.key.empty() || text.find("\u200C") != text.npos ||
            text.find("\u200D") != text.npos)
          continue;
        const std::string_view head = text.substr(0, text.size() - 3);
        const std::string_view aspirate = aspirate_of(text.substr(text.size() - 3));
        if (aspirate.empty() || spells(table, block, head, aspirate))
          continue;
        const std::string_view head_key = spelling.key.substr(0, spelling.key.size() - 1);
        const bool same_head =
            spellings_.size() > starts_.back() && spellings_.back().head_key == head_key;
        spellings_.push_back({head, head_key, aspirate,
                              static_cast<std::uint8_t>(word_set_key(aspirate).front()),
                              same_head});
      }
      // The block's spellings lie in key order: those whose heads share a first letter are
      // together.
      const auto end = static_cast<std::uint32_t>(spellings_.size());
      for (std::uint32_t j = end; j-- > starts_.back();) {
        const LooseSpelling &l = spellings_[j];
        const bool grouped = j + 1 < end && !l.head_key.empty() &&
                             !spellings_[j + 1].head_key.empty() &&
                             spellings_[j + 1].head_key.front() == l.head_key.front();
        spellings_[j].other_first =
            grouped ? spellings_[j + 1].other_first : j + 1 - starts_.back();
      }
    }
    starts_.push_back(static_cast<std::uint32_t>(spellings_.size()));
  }

  std::span<const LooseSpelling> of(std::uint32_t block) const {
    if (block + 1 >= starts_.size())
      return {};
    return std::span<const LooseSpelling>(spellings_)
        .subspan(starts_[block], starts_[block + 1] - starts_[block]);
  }

private:
  // The aspirate of a plain stop (one character), or empty.
  static std::string_view aspirate_of(std::string_view letter) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> pairs = {{
        {"ক", "খ"},
        {"গ", "ঘ"},
        {"চ", "ছ"},
        {"জ", "ঝ"},
        {"ট", "ঠ"},
        {"ড", "ঢ"},
        {"ত", "থ"},
        {"দ", "ধ"},
        {"প", "ফ"},
        {"ব", "ভ"},
    }};
    for (const auto &[plain, aspirate] : pairs)
      if (plain == letter)
        return aspirate;
    return {};
  }

  // Whether `block` holds the spelling `head` + `tail`.
  static bool spells(const BlockTable &table, const BlockTable::Entry &block, std::string_view head,
                     std::string_view tail) {
    for (std::uint32_t j = block.first, end = block.first + block.count; j < end; ++j) {
      const std::string_view text = table.spelling(j).text;
      if (text.size() == head.size() + tail.size() && text.starts_with(head) &&
          text.ends_with(tail))
        return true;
    }
    return false;
  }

  std::vector<LooseSpelling> spellings_;
  std::vector<std::uint32_t> starts_; // block b: spellings_[starts_[b], starts_[b + 1])
};

// Where the first chunk of a text leads, which its block alone decides: the states made past
// the root, the ones kept and where those the optional suffixes made begin. Made once per finder
// and block, not again by every word that begins with the block.
struct FirstStep {
  std::once_flag once;
  std::vector<State> made;
  std::vector<std::uint32_t> states;
  std::size_t suffixed = 0;
};

class Search {
public:
  explicit Search(const WordSet &dictionary) : dict_(dictionary) {
    arena_.reserve(256); // above what a common word's search makes
    seen_.reserve(256);
    texts_.reserve(2048);
    found_.reserve(64);
    arena_.push_back({dict_.root(), kNoParent, {}, 0, false, false, 0});
  }

  static constexpr std::uint32_t kRoot = 0;

  // Collects only the loose words that running text uses: the dictionary holds their classes.
  void collect_loose_in_use() { loose_in_use_ = true; }

  // States made so far; `truncate` drops the later ones (no kept state refers to them).
  std::size_t size() const { return arena_.size(); }
  void truncate(std::size_t size) { arena_.resize(size); }
  // The states made from `from` on, and states made so by another search of the same dictionary
  // appended at the same place.
  std::span<const State> made_since(std::size_t from) const {
    return std::span<const State>(arena_).subspan(from);
  }
  void append(std::span<const State> made) { arena_.insert(arena_.end(), made.begin(), made.end()); }

  // Appends to `out` every state of `from` extended by every spelling of block `block` of
  // `table` that the dictionary allows, in spelling order. The keys' trie is walked beside the
  // dictionary, each node's transitions read once. `suffixes`: the table is the optional
  // suffixes, which keep a state's inherent-vowel ending.
  void extend(std::span<const std::uint32_t> from, const BlockTable &table, std::uint32_t block,
              std::vector<std::uint32_t> &out, bool suffixes = false) {
    const Walk walk{table, out, suffixes};
    const std::uint32_t root = table.key_root(block);
    for (std::uint32_t id : from)
      descend(walk, id, arena_[id].node, root);
  }

  // Appends to `out`, for every state of `from` whose text ends in a consonant, the same text
  // marked as read with a typed "a" as its inherent vowel (rahim: রহিম, saptaho: সপ্তাহ).
  void skip_as_inherent_a(std::span<const std::uint32_t> from, std::vector<std::uint32_t> &out) {
    for (std::uint32_t id : from) {
      if (!carries_inherent_vowel(last_char(id)))
        continue;
      const State s = arena_[id];
      out.push_back(static_cast<std::uint32_t>(arena_.size()));
      arena_.push_back({s.node, id, {}, s.size, true, true, s.loose});
    }
  }

  // Appends to `out` the readings of a block from the states `from` that a writer who drops an
  // aspiration means: a spelling's last letter, a plain stop, read as its aspirate (dormo: ধর্ম,
  // kota: কথা), where the block does not spell the aspirate itself (`spellings`, the block's
  // LooseSpellings) and the dictionary goes on. At most kMaxLoose letters of a word are read
  // loosely.
  void extend_loosely(std::span<const std::uint32_t> from, std::span<const LooseSpelling> spellings,
                      std::vector<std::uint32_t> &out) {
    if (spellings.empty())
      return;
    for (std::uint32_t id : from) {
      const State s = arena_[id];
      if (s.loose >= kMaxLoose)
        continue;
      // The state's transitions are read once for the first letter of every spelling.
      const WordSet::Transitions t = dict_.transitions(s.node);
      if (t.count == 0)
        continue;
      const WordSet::Labels first(dict_, t);
      std::optional<WordSet::Node> at_head;
      for (std::size_t j = 0; j < spellings.size();) {
        const LooseSpelling &l = spellings[j++];
        if (!l.same_head) {
          if (l.head_key.empty()) {
            at_head = s.node;
          } else {
            const std::size_t i = first.find(static_cast<std::uint8_t>(l.head_key.front()));
            if (i == t.count) {
              j = l.other_first;
              continue;
            }
            at_head = walk_rest(dict_.target(t, i), l.head_key.substr(1));
          }
        }
        std::optional<WordSet::Node> node;
        if (l.head_key.empty()) {
          const std::size_t i = first.find(l.aspirate_key);
          node = i == t.count ? std::nullopt : dict_.target(t, i);
        } else if (at_head) {
          node = dict_.step(*at_head, l.aspirate_key);
        }
        if (!node)
          continue;
        // The spelling but its last letter (a conjunct's first half: buddi, বুদ্ধি) is a link of
        // its own, which no search goes on from.
        std::uint32_t parent = id;
        if (!l.head.empty()) {
          parent = static_cast<std::uint32_t>(arena_.size());
          arena_.push_back({*at_head, id, l.head,
                            s.size + static_cast<std::uint32_t>(l.head.size()), s.inherent_a, false,
                            s.loose});
        }
        out.push_back(static_cast<std::uint32_t>(arena_.size()));
        arena_.push_back({*node, parent, l.aspirate,
                          s.size + static_cast<std::uint32_t>(l.head.size() + l.aspirate.size()),
                          s.inherent_a, false, static_cast<std::uint8_t>(s.loose + 1)});
      }
    }
  }

  // `dict_.walk` from `node` when there is one, with keys of no letter or one, which most heads'
  // rests are (the joiner sign), stepped without a call.
  std::optional<WordSet::Node> walk_rest(std::optional<WordSet::Node> node,
                                         std::string_view key) const {
    if (!node || key.empty())
      return node;
    if (key.size() == 1)
      return dict_.step(*node, static_cast<std::uint8_t>(key.front()));
    return dict_.walk(*node, key);
  }

  // Drops from `ids` every state that spells the same text as one before it, keeping the order
  // of the rest. Such states reach the same node and so the same words, and every later chunk
  // would walk each of them again: an optional block that is skipped gives its states the
  // suffixes they had already, and a spelling can be another one and a suffix. The same text
  // means the same node and length, so only states that share both are compared.
  // `mark` counts the states before a place in `ids`; it is moved with them.
  void drop_repeats(std::vector<std::uint32_t> &ids, std::size_t &mark) {
    if (ids.size() < 2)
      return;
    std::size_t marked = 0;
    std::size_t capacity = 16;
    while (capacity < 2 * ids.size())
      capacity *= 2;
    seen_.assign(capacity, kEmpty); // places in `ids` of the states kept
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const State &s = arena_[ids[i]];
      std::size_t at = ((s.node * 0x9E3779B1u) ^ s.size) & (capacity - 1);
      bool repeat = false;
      for (; seen_[at] != kEmpty; at = (at + 1) & (capacity - 1)) {
        const std::uint32_t other = ids[seen_[at]];
        // A text read plainly is kept beside the same text read with an inherent "a": its
        // words must not rank as that reading's.
        if (arena_[other].node == s.node && arena_[other].size == s.size &&
            arena_[other].inherent_a <= s.inherent_a &&
            arena_[other].ends_inherent_a <= s.ends_inherent_a && arena_[other].loose <= s.loose &&
            same_text(ids[i], other)) {
          repeat = true;
          break;
        }
      }
      if (repeat)
        continue;
      seen_[at] = static_cast<std::uint32_t>(kept);
      ids[kept++] = ids[i];
      marked += i < mark;
    }
    ids.resize(kept);
    mark = marked;
  }

  // The words the final states spell, sorted and unique: those read plainly, and those read only
  // with a typed "a" as the inherent vowel.
  PhoneticWords collect(const std::vector<std::uint32_t> &ids) {
    // The texts are written back to front into one buffer and sorted as places in it, so that
    // the sort moves small records and only the words returned are allocated.
    texts_.clear();
    found_.clear();
    for (std::uint32_t id : ids) {
      if (!dict_.is_final(arena_[id].node) || arena_[id].ends_inherent_a)
        continue;
      const State &s = arena_[id];
      if (s.loose > 0 && loose_in_use_ && !word_frequency_after(dict_, s.node))
        continue;
      const Found f{static_cast<std::uint32_t>(texts_.size()), s.size, s.node,
                    static_cast<std::uint8_t>(s.loose > 0    ? 2
                                              : s.inherent_a ? 1
                                                             : 0)};
      texts_.resize(texts_.size() + f.size);
      char *end = texts_.data() + f.at + f.size;
      for (std::uint32_t at = id; at != kRoot; at = arena_[at].parent) {
        const std::string_view piece = arena_[at].text;
        end -= piece.size();
        if (!piece.empty()) // a state reading an inherent "a" adds nothing
          std::memcpy(end, piece.data(), piece.size());
      }
      found_.push_back(f);
    }
    const char *bytes = texts_.data();
    const auto text = [bytes](const Found &f) { return std::string_view(bytes + f.at, f.size); };
    // A text read several ways sorts its plainest reading first, and only that one is kept.
    // A key mostly finds a few tens of words: sorted in place by insertion, in a few lines of
    // code that stay in the instruction cache from key to key; more go to the general sort.
    // Records that compare equal spell one text at one node: their order changes nothing.
    const auto before = [&text](const Found &a, const Found &b) {
      const int order = text(a).compare(text(b));
      return order != 0 ? order < 0 : a.reading < b.reading;
    };
    if (found_.size() > kInsertionSorted) [[unlikely]] {
      sort_many(found_, before);
    } else {
      for (std::size_t i = 1; i < found_.size(); ++i) {
        const Found f = found_[i];
        std::size_t j = i;
        for (; j > 0 && before(f, found_[j - 1]); --j)
          found_[j] = found_[j - 1];
        found_[j] = f;
      }
    }
    PhoneticWords out;
    out.words.reserve(found_.size());
    std::string_view last;
    std::size_t kept = 0; // the texts, each once, stay for `found_frequency`
    for (const Found &f : found_) {
      if (kept > 0 && last == text(f))
        continue;
      found_[kept++] = f;
      last = text(f);
      (f.reading == 0 ? out.words : f.reading == 1 ? out.inherent_a : out.loose).emplace_back(last);
    }
    found_.resize(kept);
    next_ = 0;
    return out;
  }

  // The class stored after the node where the last collected words include `word`; not known
  // when they do not. The texts stay until the next search.
  // Words are mostly asked in the order they were found, so the one after the last answered is
  // tried first.
  std::optional<std::optional<std::uint8_t>> found_frequency(std::string_view word) const {
    const char *bytes = texts_.data();
    const auto text = [bytes](const Found &f) { return std::string_view(bytes + f.at, f.size); };
    auto it = found_.begin() + static_cast<std::ptrdiff_t>(next_);
    if (it == found_.end() || text(*it) != word) {
      it = std::ranges::lower_bound(found_, word, {}, text);
      if (it == found_.end() || text(*it) != word)
        return std::nullopt;
    }
    next_ = static_cast<std::size_t>(it - found_.begin()) + 1;
    return word_frequency_after(dict_, it->node);
  }
  // Forgets the last collected words.
  void forget_found() {
    found_.clear();
    next_ = 0;
  }

private:
  struct Walk {
    const BlockTable &table;
    std::vector<std::uint32_t> &out;
    bool suffixes; // the optional suffixes, which add no vowel
  };
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  static constexpr std::size_t kInsertionSorted = 48;

  // The general sort, kept out of the search's own code.
  template <typename List, typename Before>
  [[gnu::noinline, gnu::cold]] static void sort_many(List &list, Before before) {
    std::ranges::sort(list, before);
  }
  // Two: a word with both its aspirates dropped (dudh: দুধ typed dud, bhabchhi: ভাবছি typed
  // babchi); more finds mostly words nobody meant, and each loosened letter can double the
  // states the chunks after it walk.
  static constexpr std::uint8_t kMaxLoose = 2;

  // Whether two states of the same length spell the same text, compared back to front.
  bool same_text(std::uint32_t a, std::uint32_t b) const {
    std::string_view x, y; // what is left of the current piece of each
    while (true) {
      while (x.empty() && a != kRoot) {
        x = arena_[a].text;
        a = arena_[a].parent;
      }
      while (y.empty() && b != kRoot) {
        y = arena_[b].text;
        b = arena_[b].parent;
      }
      if (x.empty() || y.empty())
        return x.empty() && y.empty();
      const std::size_t n = std::min(x.size(), y.size());
      if (x.substr(x.size() - n) != y.substr(y.size() - n))
        return false;
      x.remove_suffix(n);
      y.remove_suffix(n);
    }
  }

  // Trie node `at` was reached from state `id` by the key bytes that led to `node`.
  void descend(const Walk &w, std::uint32_t id, WordSet::Node node, std::uint32_t at) {
    const BlockTable::KeyNode here = w.table.key_node(at);
    const std::uint32_t size = arena_[id].size;
    for (std::uint32_t i = here.first_end, end = here.first_end + here.end_count; i < end; ++i) {
      w.out.push_back(static_cast<std::uint32_t>(arena_.size()));
      const std::string_view text = w.table.spelling(i).text;
      arena_.push_back({node, id, text, size + static_cast<std::uint32_t>(text.size()),
                        arena_[id].inherent_a, w.suffixes && arena_[id].ends_inherent_a,
                        arena_[id].loose});
    }
    if (here.child_count == 0)
      return;
    const WordSet::Transitions t = dict_.transitions(node);
    if (t.count == 0)
      return;
    // Both label lists ascend, so either side may be looked up in the other and the children
    // met are the same, in the same order. The shorter side is looked up.
    const unsigned char *kids = w.table.key_labels() + here.first_child;
#if defined(__SSE2__)
    if (t.count < here.child_count && here.child_count <= 16) {
      const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i *>(kids));
      const std::uint32_t valid = (std::uint32_t{1} << here.child_count) - 1;
      for (std::size_t i = 0; i < t.count; ++i) {
        const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                              held, _mm_set1_epi8(static_cast<char>(t.labels[i]))))) &
                          valid;
        if (hits == 0)
          continue;
        if (const auto child = dict_.target(t, i))
          descend(w, id, *child,
                  here.first_child + static_cast<std::uint32_t>(std::countr_zero(hits)));
      }
      return;
    }
#endif
    const WordSet::Labels labels(dict_, t);
    for (std::uint32_t k = 0; k < here.child_count; ++k) {
      const std::size_t i = labels.find(kids[k]);
      if (i == t.count)
        continue;
      if (const auto child = dict_.target(t, i))
        descend(w, id, *child, here.first_child + k);
    }
  }

  const WordSet &dict_;
  bool loose_in_use_ = false;
  struct Found {
    std::uint32_t at; // in `texts_`
    std::uint32_t size;
    WordSet::Node node;   // where the text ends in the dictionary
    std::uint8_t reading; // 0 plain, 1 with an inherent "a", 2 loose
  };

  // The last character of state `id`'s text; 0 at the root.
  char32_t last_char(std::uint32_t id) const {
    for (; id != kRoot; id = arena_[id].parent) {
      const std::string_view piece = arena_[id].text;
      if (piece.empty())
        continue;
      std::size_t at = piece.size();
      while (at > 0 && (static_cast<unsigned char>(piece[at - 1]) & 0xC0) == 0x80)
        --at;
      std::size_t pos = at > 0 ? at - 1 : 0;
      return tovk::utf8::decode_next(piece, pos);
    }
    return 0;
  }

  std::vector<State> arena_;
  std::vector<std::uint32_t> seen_;
  std::string texts_;
  std::vector<Found> found_;
  mutable std::size_t next_ = 0; // in `found_`: the word after the last one asked for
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

const WordSet &builtin_word_frequencies() {
  static const WordSet &set = open_builtin("word_frequency.mvws");
  return set;
}

const WordSet &builtin_chunk_keys() {
  static const WordSet &set = open_builtin("chunk_keys.mvws");
  return set;
}

void prepare_builtin_data() {
  static const bool prepared = [] {
    builtin_dictionary();
    builtin_word_frequencies();
    builtin_chunk_keys();
    for (const tovk::embed::File &file : mirvuk_wordsets())
      tovk::os::map_pages(file.data);
    // The loose spellings, and every block's first step as the program's searches read it.
    PhoneticSearch(build_phonetic_suggester(), true).prepare_first_steps();
    return true;
  }();
  (void)prepared;
}

namespace {

// `normalise_roman` over characters `at(0)` .. `at(count - 1)`.
template <typename At> std::string normalise_chars(std::size_t count, At at) {
  std::size_t begin = 0, end = count;
  while (begin < end && is_unicode_space(at(begin)))
    ++begin;
  while (end > begin && is_unicode_space(at(end - 1)))
    --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char32_t c = at(i);
    if ((c == 'o' || c == 'O') && (i == begin || !is_ascii_letter(at(i - 1)))) {
      out.push_back('O');
    } else if (is_ascii_letter(c)) {
      out.push_back(static_cast<char>(c | 0x20));
    } else if ((c >= '0' && c <= '9') || c == '`') {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

} // namespace

std::string normalise_roman(std::string_view text) {
  // Typed words are ASCII: their bytes are their characters.
  if (std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return normalise_chars(text.size(), [&](std::size_t i) { return char32_t(text[i]); });
  std::u32string chars;
  for (std::size_t pos = 0; pos < text.size();)
    chars.push_back(tovk::utf8::decode_next(text, pos));
  return normalise_chars(chars.size(), [&](std::size_t i) { return chars[i]; });
}

struct PhoneticSuggester::Data {
  std::string owned_blocks; // empty when the table is read in place
  BlockTable blocks;
  std::string suffix_bytes;
  BlockTable suffixes;
  std::vector<std::string> suffix_list;
  mutable std::once_flag map_once;
  mutable std::unordered_map<std::string, Block> map;
  mutable std::once_flag loose_once;
  mutable LooseSpellings loose; // of `blocks`, made for the first search that reads loosely
  // Per block, its first step read plainly and loosely: [0] and [1].
  mutable std::unique_ptr<FirstStep[]> first_steps[2];
  void make_first_steps() {
    for (auto &steps : first_steps)
      steps = std::make_unique<FirstStep[]>(blocks.block_count());
  }
};

namespace {

// Fills in the suffix table of `data`; `data` stays where it is, since its
// tables point into its own strings.
std::expected<void, std::string> set_suffixes(PhoneticSuggester::Data &data,
                                              std::vector<std::string> suffixes) {
  auto bytes = build_block_table({{"", suffixes, std::nullopt}});
  if (!bytes)
    return std::unexpected("optional suffixes: " + bytes.error());
  data.suffix_bytes = std::move(*bytes);
  auto table = BlockTable::open(data.suffix_bytes);
  if (!table)
    return std::unexpected("optional suffixes: " + table.error());
  data.suffixes = *table;
  data.suffix_list = std::move(suffixes);
  return {};
}

} // namespace

std::expected<PhoneticSuggester, std::string>
PhoneticSuggester::from_data(std::string_view blocks_json,
                             std::vector<std::string> optional_suffixes, const WordSet &dictionary,
                             const WordSet &chunk_keys) {
  auto sources = parse_blocks_json(blocks_json);
  if (!sources)
    return std::unexpected(std::move(sources.error()));
  auto bytes = build_block_table(std::move(*sources));
  if (!bytes)
    return std::unexpected(std::move(bytes.error()));
  auto data = std::make_shared<Data>();
  data->owned_blocks = std::move(*bytes);
  auto table = BlockTable::open(data->owned_blocks);
  if (!table)
    return std::unexpected(std::move(table.error()));
  data->blocks = *table;
  if (auto added = set_suffixes(*data, std::move(optional_suffixes)); !added)
    return std::unexpected(std::move(added.error()));
  data->make_first_steps();
  PhoneticSuggester s;
  s.data_ = std::move(data);
  s.dictionary_ = &dictionary;
  s.chunk_keys_ = &chunk_keys;
  return s;
}

const std::unordered_map<std::string, Block> &PhoneticSuggester::blocks() const {
  std::call_once(data_->map_once, [this] {
    for (BlockSource &source : data_->blocks.to_sources())
      data_->map.emplace(std::move(source.name),
                         Block{std::move(source.transliterate), source.entire_block_optional});
  });
  return data_->map;
}

const std::vector<std::string> &PhoneticSuggester::optional_suffixes() const {
  return data_->suffix_list;
}

const BlockTable &PhoneticSuggester::block_table() const {
  return data_->blocks;
}

const BlockTable &PhoneticSuggester::suffix_table() const {
  return data_->suffixes;
}

const WordSet &PhoneticSuggester::dictionary() const {
  return dictionary_ ? *dictionary_ : builtin_dictionary();
}

const WordSet &PhoneticSuggester::chunk_keys() const {
  return chunk_keys_ ? *chunk_keys_ : builtin_chunk_keys();
}

PhoneticSuggester build_phonetic_suggester() {
  // One copy per process of data that never changes: the table is used where
  // it was compiled in.
  static const std::shared_ptr<const PhoneticSuggester::Data> shared = [] {
    auto data = std::make_shared<PhoneticSuggester::Data>();
    auto table = BlockTable::open(embedded(mirvuk_wordsets(), "blocks.mvbk"));
    if (!table)
      broken_data("blocks.mvbk: " + table.error());
    data->blocks = *table;
    auto added = set_suffixes(
        *data, std::vector<std::string>(OPTIONAL_SUFFIXES.begin(), OPTIONAL_SUFFIXES.end()));
    if (!added)
      broken_data(added.error());
    data->make_first_steps();
    return data;
  }();
  PhoneticSuggester s;
  s.data_ = shared;
  return s;
}

namespace {

// One chunk of a Roman text: where it ends, its block, and where the walk that found it
// stopped (the byte without a transition, or the text's end): what it read.
struct Chunk {
  std::size_t end;
  BlockTable::Entry block;
  std::size_t read_to;
  bool read_all; // the walk ran to the text's end
};

// The chunks of `roman`, into `chunks`: the first is the whole walk over the chunk keys and must
// end on a complete key (else there are none); each later one is the longest complete key that
// begins the rest, and a rest that begins none is ignored. `chunks` holds those of an earlier
// text whose first `same` bytes `roman` shares: the chunks whose walks read only those bytes
// stay.
void find_chunks(const WordSet &keys, const BlockTable &table, std::string_view roman,
                 std::size_t same, std::vector<Chunk> &chunks) {
  std::size_t kept = 0;
  while (kept < chunks.size() && !chunks[kept].read_all && chunks[kept].read_to < same)
    ++kept;
  chunks.resize(kept);
  if (chunks.empty()) {
    const ChunkWalk first = walk_chunks(keys, roman);
    if (!first.ended_complete)
      return;
    auto block = table.find(roman.substr(0, first.walked));
    if (!block)
      return;
    chunks.push_back({first.walked, *block, first.walked, first.walked == roman.size()});
  }
  while (chunks.back().end < roman.size()) {
    const std::size_t begin = chunks.back().end;
    const std::string_view rest = roman.substr(begin);
    const ChunkWalk walk = walk_chunks(keys, rest);
    const std::size_t len = walk.longest_complete;
    std::optional<BlockTable::Entry> block;
    if (len == 0 || !(block = table.find(rest.substr(0, len))))
      break;
    chunks.push_back({begin + len, *block, begin + walk.walked, walk.walked == rest.size()});
  }
}

} // namespace

struct PhoneticSearch::Impl {
  // The lists are made as long as a word's search needs when the search is made, so that the
  // first words typed do not grow them key by key.
  Impl(PhoneticSuggester s, bool loose_search)
      : suggester(std::move(s)), search(suggester.dictionary()),
        classes(&suggester.dictionary() == &builtin_dictionary()) {
    if (loose_search) {
      const PhoneticSuggester::Data &data = *suggester.data_;
      std::call_once(data.loose_once, [&data] { data.loose = LooseSpellings(data.blocks); });
      loose = &data.loose;
      if (classes)
        search.collect_loose_in_use();
    }
    steps.reserve(16);
    step_states.reserve(256);
    chunks.reserve(16);
    states.reserve(128);
    grown.reserve(128);
  }

  // The states after one chunk and its suffix step.
  struct Step {
    std::size_t end;   // where the chunk ends in `roman`
    std::size_t first; // its states: `step_states[first, first + count)`, ids in `search`
    std::size_t count;
    std::size_t made;     // `search.size()` then
    std::size_t suffixed; // its states from here on were made by the optional suffixes
  };

  PhoneticSuggester suggester;
  Search search;
  bool classes;                          // the dictionary holds the frequency classes
  const LooseSpellings *loose = nullptr; // when aspirates are read into plain stops too
  std::string roman;                     // the last text searched, normalised
  std::vector<Step> steps;               // one per chunk of `roman` that was searched
  std::vector<std::uint32_t> step_states;
  std::vector<Chunk> chunks; // of `chunked`, the last text given
  std::string chunked;
  std::vector<std::uint32_t> states;
  std::vector<std::uint32_t> grown;

  PhoneticWords find(std::string_view text);
  // Every state of `states` from `from` on extended by the optional suffixes, added after them,
  // and the repeats dropped; `suffixed` counts the states before the suffixes' own.
  void add_suffixes(std::size_t from, std::size_t &suffixed);
  // The first step of block `block` for this finder, made on its first use.
  const FirstStep &first_step(std::uint32_t block);
};

void PhoneticSearch::Impl::add_suffixes(std::size_t from, std::size_t &suffixed) {
  const BlockTable &suffix_table = suggester.suffix_table();
  suffixed = states.size();
  grown.clear();
  // The suffixes are the one block of their table.
  search.extend(std::span<const std::uint32_t>(states).subspan(from), suffix_table, 0, grown, true);
  states.insert(states.end(), grown.begin(), grown.end());
  search.drop_repeats(states, suffixed);
}

const FirstStep &PhoneticSearch::Impl::first_step(std::uint32_t block) {
  FirstStep &first = suggester.data_->first_steps[loose != nullptr ? 1 : 0][block];
  std::call_once(first.once, [&] {
    // Made by a search of its own: this one's states may be in use.
    Impl maker(suggester, loose != nullptr);
    const std::uint32_t root = Search::kRoot;
    const BlockTable &table = suggester.block_table();
    maker.search.extend({&root, 1}, table, block, maker.states);
    if (loose)
      maker.search.extend_loosely({&root, 1}, loose->of(block), maker.states);
    maker.add_suffixes(0, first.suffixed);
    first.made.assign(maker.search.made_since(1).begin(), maker.search.made_since(1).end());
    first.states = maker.states;
  });
  return first;
}

PhoneticWords PhoneticSearch::Impl::find(std::string_view text) {
  std::string next = normalise_roman(text);
  const BlockTable &table = suggester.block_table();
  const std::size_t same =
      static_cast<std::size_t>(std::ranges::mismatch(next, chunked).in1 - next.begin());
  find_chunks(suggester.chunk_keys(), table, next, same, chunks);
  chunked = next;
  if (chunks.empty()) {
    search.forget_found();
    return {};
  }

  // Chunks that end where they ended before, over the same letters, lead to the same states.
  std::size_t kept = 0;
  while (kept < steps.size() && kept < chunks.size() && steps[kept].end == chunks[kept].end &&
         std::string_view(next).substr(0, chunks[kept].end) ==
             std::string_view(roman).substr(0, chunks[kept].end))
    ++kept;
  steps.resize(kept);
  search.truncate(kept > 0 ? steps.back().made : 1);
  step_states.resize(kept > 0 ? steps.back().first + steps.back().count : 0);
  roman = std::move(next);

  states.clear();
  std::size_t suffixed = 0; // `states` from here on were made by the last chunk's suffixes
  if (kept > 0) {
    states.assign(step_states.begin() + static_cast<std::ptrdiff_t>(steps.back().first),
                  step_states.end());
    suffixed = steps.back().suffixed;
  }
  for (std::size_t i = kept; i < chunks.size(); ++i) {
    if (i > 0 && states.empty())
      break; // no dictionary word goes on
    const BlockTable::Entry &block = chunks[i].block;
    if (i == 0) {
      const FirstStep &first = first_step(block.index);
      search.append(first.made);
      states = first.states;
      suffixed = first.suffixed;
    } else {
      grown.clear();
      // The states that take the optional suffixes: every state this chunk made, and of those an
      // optional chunk lets through, the ones a suffix made (a suffix may follow a suffix). The
      // others took the suffixes at the chunk before: the states they made are here already.
      std::size_t from = 0;
      search.extend(states, table, block.index, grown);
      if (loose)
        search.extend_loosely(states, loose->of(block.index), grown);
      if (block.entire_block_optional.value_or(false)) {
        from = suffixed;
        states.insert(states.end(), grown.begin(), grown.end());
      } else {
        // After a consonant, writers type "a" for the inherent vowel too (rahim: রহিম); those
        // readings follow the block's own, and their words are told apart.
        if (roman.compare(chunks[i - 1].end, chunks[i].end - chunks[i - 1].end, "a") == 0)
          search.skip_as_inherent_a(states, grown);
        states.swap(grown);
      }
      add_suffixes(from, suffixed);
    }
    steps.push_back({chunks[i].end, step_states.size(), states.size(), search.size(), suffixed});
    step_states.insert(step_states.end(), states.begin(), states.end());
  }

  return search.collect(states);
}

PhoneticSearch::PhoneticSearch(PhoneticSuggester suggester, bool loose)
    : impl_(std::make_unique<Impl>(std::move(suggester), loose)) {}
PhoneticSearch::~PhoneticSearch() = default;
PhoneticSearch::PhoneticSearch(PhoneticSearch &&) noexcept = default;
PhoneticSearch &PhoneticSearch::operator=(PhoneticSearch &&) noexcept = default;

void PhoneticSearch::prepare_first_steps() {
  for (std::uint32_t b = 0; b < impl_->suggester.block_table().block_count(); ++b)
    impl_->first_step(b);
}

std::vector<std::string> PhoneticSearch::suggest(std::string_view text) {
  return impl_->find(text).words;
}

PhoneticWords PhoneticSearch::search(std::string_view text) {
  return impl_->find(text);
}

std::optional<std::optional<std::uint8_t>>
PhoneticSearch::found_frequency(std::string_view word) const {
  if (!impl_->classes)
    return std::nullopt;
  return impl_->search.found_frequency(word);
}

std::vector<std::string> suggest_phonetic(const PhoneticSuggester &suggester,
                                          std::string_view text) {
  return PhoneticSearch(suggester).suggest(text);
}

std::vector<std::string> suggest_bangla_prefix(std::string_view prefix) {
  return suggest_bangla_prefix(builtin_dictionary(), prefix);
}

std::vector<std::string> suggest_bangla_prefix(const WordSet &dictionary,
                                               std::string_view typed_prefix) {
  // Typed text may spell ড় ঢ় য় as two code points; the dictionary holds one.
  const std::string folded = fold_bangla_spelling(typed_prefix);
  const std::string_view prefix = folded;
  if (prefix.empty())
    return {};
  const auto start = dictionary.walk(dictionary.root(), word_set_key(prefix));
  if (!start)
    return {};
  const std::size_t depth = tovk::utf8::count_scalars(prefix) >= 4 ? 5 : 1;

  struct Letter {
    std::uint8_t byte;
    std::string text;
  };
  static const std::vector<Letter> letters = [] {
    std::vector<Letter> out;
    for (char32_t c : BANGLA_ALPHABET) {
      std::string text;
      tovk::utf8::append(text, c);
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
