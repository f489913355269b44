#pragma once
// The built-in tables as the build prepares them (tools/tables): texts in one pool, rows of
// offsets, read in place at start with nothing to parse.
#include <cstdint>
#include <span>
#include <string_view>

namespace nuvak::detail {

struct PooledText {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
};
struct PairRow {
  PooledText key, value;
};
struct ListRow {
  PooledText key;
  std::uint32_t first = 0, count = 0; // in `BuiltinRows::items`
};

struct BuiltinRows {
  std::string_view pool;
  std::span<const PairRow> pairs; // a map
  std::span<const ListRow> lists; // a table of lists
  std::span<const PooledText> items;

  std::string_view text(PooledText t) const { return pool.substr(t.at, t.size); }
};

// One function per table, each defined in its generated source.
const BuiltinRows &builtin_suffix_rows();
const BuiltinRows &builtin_autocorrect_rows();
const BuiltinRows &builtin_emoji_english_rows();
const BuiltinRows &builtin_emoji_bangla_rows();

} // namespace nuvak::detail
