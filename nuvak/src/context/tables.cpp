#include "nuvak/tables.h"

#include "data/autocorrect_map.h"
#include "data/emoji_tables.h"
#include "data/suffix_map.h"

namespace nuvak {
namespace {

// The data loaders end the process themselves on broken built-in data.
EngineTables load_builtin_tables() {
  EngineTables t;
  // The maps differ only in their hash type, so their nodes move over uncopied.
  StringMap suffixes = load_suffix_map();
  t.suffix_map.reserve(suffixes.size());
  t.suffix_map.merge(suffixes);
  StringMap corrections = load_autocorrect_map();
  t.autocorrect_map.reserve(corrections.size());
  t.autocorrect_map.merge(corrections);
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
