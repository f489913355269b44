#pragma once
// The three emoji tables of the engine: emoticon to one emoji, English name to
// emoji, Bangla word to emoji. Lookups are exact byte matches: no case folding,
// trimming or normalisation. The word tables are read as the build prepared them.
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "nuvak/tables.h"

namespace nuvak {

// The 321 emoticons, grouped by their emoji, in their fixed order.
struct EmoticonRow {
  std::string_view emoticon;
  std::string_view emoji;
};
std::span<const EmoticonRow> builtin_emoticons();

// Fills `emoji_by_emoticon` and `emoji_by_english_name`.
void build_emoji_tables(EngineTables &tables);
// Fills `emoji_by_bangla_word`.
void build_emoji_by_bangla_word(EngineTables &tables);

// Parses "key<TAB>emoji emoji ...\n" rows; rows in order, a repeated key keeps
// the later list. Fails naming the first bad line.
std::expected<TextListMap, std::string> parse_emoji_rows(std::string_view text);

} // namespace nuvak
