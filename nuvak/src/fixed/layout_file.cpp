#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/os.h"
#include "nuvak/fixed_layout.h"
#include "nuvak/keycodes.h"

namespace nuvak {
namespace {

constexpr std::pair<char, std::string_view> kSymbolNames[] = {
    {'~', "Tilde"},       {'`', "Grave"},      {'!', "Exclaim"},   {'-', "Minus"},
    {'@', "At"},          {'_', "UnderScore"}, {'#', "Hash"},      {'=', "Equals"},
    {'$', "Dollar"},      {'+', "Plus"},       {'%', "Percent"},   {'[', "BracketLeft"},
    {'^', "Circum"},      {'{', "BraceLeft"},  {'&', "Ampersand"}, {']', "BracketRight"},
    {'*', "Asterisk"},    {'}', "BraceRight"}, {'(', "ParenLeft"}, {'\\', "BackSlash"},
    {')', "ParenRight"},  {'|', "Bar"},        {';', "Semicolon"}, {':', "Colon"},
    {'\'', "Apostrophe"}, {'"', "Quote"},      {',', "Comma"},     {'<', "Less"},
    {'.', "Period"},      {'>', "Greater"},    {'/', "Slash"},     {'?', "Question"},
};

constexpr std::pair<std::uint16_t, std::string_view> kKeypadNames[] = {
    {82, "Num0"},        {79, "Num1"},   {80, "Num2"},        {81, "Num3"},
    {75, "Num4"},        {76, "Num5"},   {77, "Num6"},        {71, "Num7"},
    {72, "Num8"},        {73, "Num9"},   {3637, "NumDivide"}, {55, "NumMultiply"},
    {74, "NumSubtract"}, {78, "NumAdd"}, {83, "NumDecimal"},
};

// Letters and digits are their own base names; views into this stays valid.
constexpr std::string_view kAlnum =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

} // namespace

FixedKeyName fixed_key_name(std::uint16_t code) {
  for (auto [keypad_code, name] : kKeypadNames)
    if (keypad_code == code)
      return {name, true};
  const auto c = find_engine_key_char(code);
  if (!c)
    return {};
  if (auto at = kAlnum.find(*c); at != std::string_view::npos)
    return {kAlnum.substr(at, 1)};
  for (auto [symbol, name] : kSymbolNames)
    if (symbol == *c)
      return {name};
  return {};
}

std::expected<TextMap, std::string> read_fixed_layout_file(const std::filesystem::path &file) {
  const std::string shown = "\"" + tovk::os::path_to_utf8(file) + "\"";
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  if (in)
    bytes << in.rdbuf();
  if (!in || in.bad() || std::filesystem::is_directory(file))
    return std::unexpected("Could not read the layout file " + shown + ".");
  const nlohmann::json doc = nlohmann::json::parse(bytes.str(), nullptr, false);
  if (doc.is_discarded())
    return std::unexpected("The layout file " + shown + " is not valid JSON.");
  if (!doc.is_object() || !doc.contains("layout") || !doc["layout"].is_object())
    return std::unexpected("The layout file " + shown + " has no \"layout\" object.");
  TextMap map;
  for (const auto &[key, value] : doc["layout"].items()) {
    if (!value.is_string())
      return std::unexpected("The layout file " + shown + " gives key \"" + key +
                             "\" a value that is not a text.");
    map.insert_or_assign(key, value.get<std::string>());
  }
  return map;
}

} // namespace nuvak
