#include "nuvak/tables.h"

#include "data/autocorrect_map.h"
#include "data/emoji_tables.h"
#include "data/suffix_autocorrect_p.h"

namespace nuvak {
namespace {

// The build checked and prepared every table: nothing is parsed here.
EngineTables load_builtin_tables() {
  EngineTables t;
  t.suffix_map = detail::rows_to_map<TextMap>(detail::builtin_suffix_rows());
  t.autocorrect_map = detail::rows_to_map<TextMap>(detail::builtin_autocorrect_rows());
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
