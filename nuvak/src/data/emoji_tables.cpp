#include "data/emoji_tables.h"

#include <vector>

#include "data/builtin_rows_p.h"

namespace nuvak {

void build_emoji_tables(EngineTables &tables) {
  // The emoticons are a table in code: a few hundred short rows, made into the tables' form.
  const auto emoticons = builtin_emoticons();
  std::vector<TextPair> pairs;
  pairs.reserve(emoticons.size());
  for (const EmoticonRow &row : emoticons)
    pairs.push_back({row.emoticon, row.emoji});
  tables.emoji_by_emoticon = TextTable(pairs);
  tables.emoji_by_english_name = TextListTable(detail::builtin_emoji_english_rows());
}

void build_emoji_by_bangla_word(EngineTables &tables) {
  tables.emoji_by_bangla_word = TextListTable(detail::builtin_emoji_bangla_rows());
}

} // namespace nuvak
