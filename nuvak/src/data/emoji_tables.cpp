#include "data/emoji_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <nuvak_emoji_data.h>

namespace nuvak {
namespace {

[[noreturn]] void broken_emoji_data(std::string_view what) {
  std::fprintf(stderr, "nuvak: broken built-in emoji data: %.*s\n", static_cast<int>(what.size()),
               what.data());
  std::abort();
}

TextListMap load_builtin(std::string_view path) {
  const tovk::embed::File *file = tovk::embed::find(nuvak_emoji_data(), path);
  if (file == nullptr)
    broken_emoji_data(path);
  auto table = parse_emoji_rows(file->data);
  if (!table)
    broken_emoji_data(std::string(path) + ": " + table.error());
  return std::move(*table);
}

} // namespace

std::expected<TextListMap, std::string> parse_emoji_rows(std::string_view text) {
  TextListMap table;
  table.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t line_no = 0;
  while (!text.empty()) {
    ++line_no;
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos || tab + 1 == line.size())
      return std::unexpected("line " + std::to_string(line_no) + " is not a key and emoji");
    std::string_view rest = line.substr(tab + 1);
    std::vector<std::string> emoji;
    emoji.reserve(static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ' ')) + 1);
    while (!rest.empty()) {
      const std::size_t space = rest.find(' ');
      const std::string_view one = rest.substr(0, space);
      if (one.empty())
        return std::unexpected("line " + std::to_string(line_no) + " has an empty emoji");
      emoji.emplace_back(one);
      rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
    }
    table.insert_or_assign(std::string(line.substr(0, tab)), std::move(emoji));
  }
  return table;
}

void build_emoji_tables(EngineTables &tables) {
  const auto rows = builtin_emoticons();
  tables.emoji_by_emoticon.reserve(rows.size());
  for (const EmoticonRow &row : rows)
    tables.emoji_by_emoticon.insert_or_assign(std::string(row.emoticon), std::string(row.emoji));
  tables.emoji_by_english_name = load_builtin("emoji_english.tsv");
}

void build_emoji_by_bangla_word(EngineTables &tables) {
  tables.emoji_by_bangla_word = load_builtin("emoji_bangla.tsv");
}

} // namespace nuvak
