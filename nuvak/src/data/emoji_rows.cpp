// The emoji tables' text form; the build reads the built-in tables with it (tools/tables).
#include <algorithm>

#include "data/emoji_tables.h"

namespace nuvak {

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

} // namespace nuvak
