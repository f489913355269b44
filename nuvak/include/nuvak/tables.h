#pragma once
// The engine's shared read-only tables: built once, handed to every operation
// that computes candidates.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nuvak {

// Hashes std::string and std::string_view alike, so lookups need no copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

using TextMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
using TextListMap =
    std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>>;

// A text of a table: its place in the table's pool.
struct PooledText {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
};

// A table's texts in one pool, its rows as offsets and a hash index over the keys: the form
// the build prepares the built-in tables in (tools/tables), so that start-up reads them as
// they are, with nothing to parse or build.
struct TableRows {
  std::string_view pool;
  std::span<const PooledText> keys;
  // A map: the value of row i. A table of lists: every row's list, one after another.
  std::span<const PooledText> values;
  // A table of lists: row i's list is values[list_starts[i], list_starts[i + 1]).
  std::span<const std::uint32_t> list_starts;
  // Open addressing by table_hash, linear probing, a power of two long: row + 1, 0 for none.
  std::span<const std::uint32_t> slots;
  // Two bits a key (table_filter_bits) in a bit set a sixteenth as many words as slots: most
  // looked-up texts are in no table, and this answers them without touching the slots, whose
  // lines a typed word finds cold.
  std::span<const std::uint64_t> filter;

  std::string_view text(PooledText t) const { return pool.substr(t.at, t.size); }
  // The row of `key`, or nothing.
  std::optional<std::size_t> find(std::string_view key) const;
};

// The hash of the index, the same at build time and at run time (and on any byte order). Every
// candidate of a key is looked up, so it reads the length and at most the first and the last
// eight bytes; keys that share them only probe a little further.
inline std::uint32_t table_hash(std::string_view s) noexcept {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const auto read = [](const char *bytes, std::size_t n) {
    std::uint64_t block = 0;
    std::memcpy(&block, bytes, n);
    if constexpr (std::endian::native == std::endian::big)
      block = std::byteswap(block) >> (8 * (8 - n));
    return block;
  };
  std::uint64_t first = 0, last = 0;
  if (s.size() >= 8) {
    first = read(s.data(), 8);
    last = read(s.data() + s.size() - 8, 8);
  } else {
    first = read(s.data(), s.size());
  }
  std::uint64_t h = (s.size() * kMul) ^ first;
  h = (h * kMul) ^ (h >> 29) ^ last;
  h *= kMul;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

// The filter word of a key's hash in a filter of `words` words (a power of two), and the two
// bits it sets there. The slot comes from the hash's low bits, these from its high ones.
struct FilterBits {
  std::size_t word;
  std::uint64_t bits;
};
inline FilterBits table_filter_bits(std::uint32_t hash, std::size_t words) noexcept {
  const std::uint64_t mixed = std::uint64_t{hash} * 0x9E3779B97F4A7C15ull;
  return {static_cast<std::size_t>(mixed >> 40) & (words - 1),
          (std::uint64_t{1} << ((hash >> 20) & 63)) | (std::uint64_t{1} << ((hash >> 26) & 63))};
}

// Rows made at run time, in the same form; a repeated key keeps its last value.
struct OwnedRows;
struct TextPair {
  std::string_view key, value;
};
struct TextListRow {
  std::string_view key;
  std::vector<std::string_view> values;
};
std::shared_ptr<const OwnedRows> make_rows(std::span<const TextPair> pairs);
std::shared_ptr<const OwnedRows> make_rows(std::span<const TextListRow> lists);
const TableRows &rows_of(const OwnedRows &owned);

// A read-only table over rows the build prepared or rows it owns.
class TextTableBase {
public:
  bool empty() const { return rows_->keys.empty(); }
  std::size_t size() const { return rows_->keys.size(); }
  bool contains(std::string_view key) const { return rows_->find(key).has_value(); }

protected:
  TextTableBase();
  explicit TextTableBase(const TableRows &rows) : rows_(&rows) {}
  explicit TextTableBase(std::shared_ptr<const OwnedRows> owned)
      : owned_(std::move(owned)), rows_(&rows_of(*owned_)) {}

  std::shared_ptr<const OwnedRows> owned_;
  const TableRows *rows_;
};

// Key to one text.
class TextTable : public TextTableBase {
public:
  TextTable() = default;
  explicit TextTable(const TableRows &rows) : TextTableBase(rows) {}
  TextTable(std::initializer_list<TextPair> pairs)
      : TextTableBase(make_rows(std::span(pairs.begin(), pairs.size()))) {}
  explicit TextTable(std::span<const TextPair> pairs) : TextTableBase(make_rows(pairs)) {}

  std::optional<std::string_view> find(std::string_view key) const {
    const auto row = rows_->find(key);
    if (!row)
      return std::nullopt;
    return rows_->text(rows_->values[*row]);
  }
  // Every row as {key, value}, in key order.
  std::vector<TextPair> rows() const;
};

// One key's list in a TextListTable: its texts in order.
class TextList {
public:
  class iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using iterator_concept = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    iterator() = default;
    iterator(const TableRows *rows, std::size_t at) : rows_(rows), at_(at) {}
    std::string_view operator*() const { return rows_->text(rows_->values[at_]); }
    iterator &operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++at_;
      return was;
    }
    bool operator==(const iterator &other) const { return at_ == other.at_; }

  private:
    const TableRows *rows_ = nullptr;
    std::size_t at_ = 0;
  };
  using const_iterator = iterator;
  using value_type = std::string_view;

  TextList() = default;
  TextList(const TableRows *rows, std::size_t first, std::size_t count)
      : rows_(rows), first_(first), count_(count) {}
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](std::size_t i) const {
    return rows_->text(rows_->values[first_ + i]);
  }
  iterator begin() const { return {rows_, first_}; }
  iterator end() const { return {rows_, first_ + count_}; }

private:
  const TableRows *rows_ = nullptr;
  std::size_t first_ = 0, count_ = 0;
};

// Key to a list of texts.
class TextListTable : public TextTableBase {
public:
  TextListTable() = default;
  explicit TextListTable(const TableRows &rows) : TextTableBase(rows) {}
  TextListTable(std::initializer_list<TextListRow> lists)
      : TextTableBase(make_rows(std::span(lists.begin(), lists.size()))) {}

  // The key's list, or nothing.
  std::optional<TextList> find(std::string_view key) const {
    const auto row = rows_->find(key);
    if (!row)
      return std::nullopt;
    return list(*row);
  }
  // Every row's key and list, in key order.
  std::vector<std::pair<std::string_view, TextList>> rows() const;

private:
  TextList list(std::size_t row) const {
    const std::uint32_t first = rows_->list_starts[row];
    return TextList(rows_, first, rows_->list_starts[row + 1] - first);
  }
};

struct EngineTables {
  TextTable suffix_map;                // Roman suffix -> Bangla suffix
  TextTable autocorrect_map;           // typed Roman word -> corrected Roman spelling
  TextTable emoji_by_emoticon;         // text emoticon -> one emoji
  TextListTable emoji_by_english_name; // English name -> emoji, in order
  TextListTable emoji_by_bangla_word;  // Bangla word -> emoji, in order
};

// The built-in tables, read in place from what the build prepared, and shared by every
// engine of the process. Any thread.
std::shared_ptr<const EngineTables> builtin_engine_tables();

} // namespace nuvak
