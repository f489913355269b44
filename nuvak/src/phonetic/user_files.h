#pragma once
// Reading and writing the phonetic method's user files: JSON objects of strings. Engine
// thread only; another program writing the same file at once is not guarded against.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvak/tables.h"

namespace nuvak {

struct UserMapFile {
  enum class State {
    Missing,    // no such file: an empty map
    Read,       // every member taken in
    Unreadable, // present but could not be opened or read: an empty map
    Damaged,    // not a JSON object, or with members that are not strings; `map` holds the
                // members that were strings
  };
  State state = State::Missing;
  TextMap map;
  std::string problem; // why Damaged, for the log (never the file's content)
};

// Whole-file read and lenient parse: a member whose value is not a string is left out and the
// file counted as Damaged, so one bad member does not cost the good ones. Names and values are
// folded to the engine's one spelling of ড় ঢ় য়.
UserMapFile read_user_map(const std::filesystem::path &file);

// The map as compact JSON: no whitespace, strings escaped by the JSON rules, all other
// characters as UTF-8. Members in byte order of their names.
std::string write_user_map(const TextMap &map);

} // namespace nuvak
