#include "data/autocorrect_map.h"

#include "data/suffix_autocorrect_p.h"
#include "utility/log.h"

#include <nlohmann/json.hpp>
#include <nuvak_builtin_data.h>

#include <algorithm>
#include <optional>
#include <string>

namespace nuvak {

namespace detail {

std::string_view embedded_text(std::string_view path) {
  const tovk::embed::File *file = tovk::embed::find(nuvak_builtin_data(), path);
  if (!file)
    fatal_error("Built-in engine data is missing: " + std::string(path));
  return file->data;
}

namespace {

// Reads a JSON object of strings straight into the map, without building a
// document first: the autocorrect map has thousands of rows and is read at
// every start. Any other shape stops the parse.
class StringMapReader final : public nlohmann::json_sax<nlohmann::json> {
public:
  explicit StringMapReader(StringMap &map) : map_(map) {}

  bool start_object(std::size_t size) override {
    if (depth_++ != 0)
      return false;
    if (size != static_cast<std::size_t>(-1))
      map_.reserve(size);
    return true;
  }
  bool key(string_t &key) override {
    key_ = std::move(key);
    return true;
  }
  bool string(string_t &value) override {
    if (depth_ != 1)
      return false;
    map_.insert_or_assign(std::move(key_), std::move(value));
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t &) override { return false; }
  bool binary(binary_t &) override { return false; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override {
    return false;
  }

private:
  StringMap &map_;
  std::string key_;
  int depth_ = 0;
};

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The common shape of the built-in maps read without a general parser: an
// object of printable ASCII strings without escapes. Anything else gives none,
// and the full reader takes over.
std::optional<StringMap> read_plain_map(std::string_view json) {
  std::size_t at = 0;
  auto skip_space = [&] {
    while (at < json.size() && is_json_space(json[at]))
      ++at;
  };
  auto take = [&](char c) {
    skip_space();
    if (at == json.size() || json[at] != c)
      return false;
    ++at;
    return true;
  };
  auto string = [&]() -> std::optional<std::string_view> {
    if (!take('"'))
      return std::nullopt;
    const std::size_t begin = at;
    for (; at < json.size(); ++at) {
      const char c = json[at];
      if (c == '"')
        return json.substr(begin, at++ - begin);
      if (c < 0x20 || c > 0x7E || c == '\\')
        return std::nullopt;
    }
    return std::nullopt;
  };
  StringMap map;
  map.reserve(static_cast<std::size_t>(std::count(json.begin(), json.end(), ':')));
  if (!take('{'))
    return std::nullopt;
  skip_space();
  if (at < json.size() && json[at] == '}') {
    ++at;
  } else {
    for (;;) {
      const auto key = string();
      if (!key || !take(':'))
        return std::nullopt;
      const auto value = string();
      if (!value)
        return std::nullopt;
      map.insert_or_assign(std::string(*key), std::string(*value));
      if (take(','))
        continue;
      if (!take('}'))
        return std::nullopt;
      break;
    }
  }
  skip_space();
  if (at != json.size())
    return std::nullopt;
  return map;
}

} // namespace

StringMap parse_builtin_map(std::string_view what, std::string_view json) {
  if (auto plain = read_plain_map(json))
    return std::move(*plain);
  StringMap map;
  StringMapReader reader(map);
  if (nlohmann::json::sax_parse(json, &reader))
    return map;
  // The general reader names the fault.
  auto checked = parse_string_map(json);
  if (!checked)
    fatal_error("Built-in " + std::string(what) + " is broken: " + checked.error());
  return std::move(*checked);
}

} // namespace detail

std::string_view builtin_autocorrect_json() {
  return detail::embedded_text("autocorrect.json");
}

StringMap load_autocorrect_map() {
  return detail::rows_to_map(detail::builtin_autocorrect_rows());
}

} // namespace nuvak
