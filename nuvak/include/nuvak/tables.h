#pragma once
// The engine's shared read-only tables: built once, handed to every operation
// that computes candidates.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nuvak {

// Hashes std::string and std::string_view alike, so lookups need no copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

using TextMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
using TextListMap =
    std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>>;

struct EngineTables {
  TextMap suffix_map;                // Roman suffix -> Bangla suffix
  TextMap autocorrect_map;           // typed Roman word -> corrected Roman spelling
  TextMap emoji_by_emoticon;         // text emoticon -> one emoji
  TextListMap emoji_by_english_name; // English name -> emoji, in order
  TextListMap emoji_by_bangla_word;  // Bangla word -> emoji, in order
};

// The built-in tables, parsed on the first call and shared by every engine of
// the process afterwards. Broken built-in data ends the process. Any thread.
std::shared_ptr<const EngineTables> builtin_engine_tables();

} // namespace nuvak
