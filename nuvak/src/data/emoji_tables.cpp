#include "data/emoji_tables.h"

#include "data/builtin_rows_p.h"

namespace nuvak {
namespace {

// The build checked and prepared the rows (tools/tables).
TextListMap load_builtin(const detail::BuiltinRows &rows) {
  TextListMap table;
  table.reserve(rows.lists.size());
  for (const detail::ListRow &row : rows.lists) {
    std::vector<std::string> emoji;
    emoji.reserve(row.count);
    for (const detail::PooledText &t : rows.items.subspan(row.first, row.count))
      emoji.emplace_back(rows.text(t));
    table.emplace(rows.text(row.key), std::move(emoji));
  }
  return table;
}

} // namespace

void build_emoji_tables(EngineTables &tables) {
  const auto rows = builtin_emoticons();
  tables.emoji_by_emoticon.reserve(rows.size());
  for (const EmoticonRow &row : rows)
    tables.emoji_by_emoticon.insert_or_assign(std::string(row.emoticon), std::string(row.emoji));
  tables.emoji_by_english_name = load_builtin(detail::builtin_emoji_english_rows());
}

void build_emoji_by_bangla_word(EngineTables &tables) {
  tables.emoji_by_bangla_word = load_builtin(detail::builtin_emoji_bangla_rows());
}

} // namespace nuvak
