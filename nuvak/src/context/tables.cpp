#include "nuvak/tables.h"

namespace nuvak {
namespace {

// Each slot is filled by the loader of its data set; the built-in data is
// fixed, so a loader that cannot read it ends the process itself.
EngineTables load_builtin_tables() {
  EngineTables t;
  // suffix_map: built-in suffix data set (not yet built in; stays empty).
  // autocorrect_map: built-in autocorrect data set (not yet built in; stays empty).
  // emoji_by_emoticon, emoji_by_english_name, then emoji_by_bangla_word:
  //   built-in emoji tables (not yet built in; stay empty).
  return t;
}

} // namespace

std::shared_ptr<const EngineTables> builtin_engine_tables() {
  static const std::shared_ptr<const EngineTables> tables =
      std::make_shared<const EngineTables>(load_builtin_tables());
  return tables;
}

} // namespace nuvak
