#include "nuvak/tables.h"

#include "data/builtin_rows_p.h"
#include "data/emoji_tables.h"

namespace nuvak {
namespace {

// The build checked and prepared every table: they are read where they lie.
EngineTables load_builtin_tables() {
  EngineTables t;
  t.suffix_map = TextTable(detail::builtin_suffix_rows());
  t.autocorrect_map = TextTable(detail::builtin_autocorrect_rows());
  build_emoji_tables(t); // emoticons and English names first, then Bangla words
  build_emoji_by_bangla_word(t);
  return t;
}

} // namespace

std::shared_ptr<const EngineTables> builtin_engine_tables() {
  static const std::shared_ptr<const EngineTables> tables =
      std::make_shared<const EngineTables>(load_builtin_tables());
  return tables;
}

} // namespace nuvak
