#pragma once
// The fixed-layout input method: every key stands for a fixed Bangla text from
// a layout file, composed into Unicode order.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvak/input_method.h"
#include "nuvak/tables.h"

namespace nuvak {

// Dictionary words continuing a Bangla prefix, unique, in any order.
using BanglaPrefixSearch = std::function<std::vector<std::string>(std::string_view prefix)>;

// Reads the member "layout" of a layout file: an object from key name
// ("Key_a_Normal", "Key_Tilde_AltGr", "Num7", ...) to text. Other top-level
// members are ignored; a member given twice keeps its last value. Errors name
// the file and what is wrong with it.
std::expected<TextMap, std::string> read_fixed_layout_file(const std::filesystem::path &file);

// The main-keyboard base name of a key code ("a", "1", "Tilde", "Slash", ...)
// or the keypad name ("Num7", "NumDivide"); empty for a code outside the table.
struct FixedKeyName {
  std::string_view name;
  bool keypad = false;
};
FixedKeyName fixed_key_name(std::uint16_t code);

// `search` answers the completions offered with `fixed_suggestions`; empty
// means the built-in dictionary.
std::unique_ptr<InputMethod> create_fixed_layout_typing(TextMap layout_map,
                                                        BanglaPrefixSearch search = {});

} // namespace nuvak
