#pragma once
// Typed reading of JSON values with the exact error texts the web interface and
// the stored files have always seen ("invalid type: integer `5`, expected a string",
// "missing field `id`", ...). Everything here is pure and callable from any thread.
//
// Values are nlohmann::json: objects keep their members sorted by key in byte
// order, which is also the member order every reader walks (so the first error
// of an object is that of its first member in key order).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/json_messages.h"
#include "support/json_text.h"

namespace tovk::json {

// ---- Readers of plain values ----------------------------------------------------
// Each returns the value or the message naming what was found and what was expected.
// An integer satisfies f64/f32; a number with a fraction never satisfies an integer.

Read<std::string> read_string(const Value &v);  // "expected a string"
Read<bool> read_bool(const Value &v);           // "expected a boolean"
Read<std::uint32_t> read_u32(const Value &v);   // "expected u32"
Read<std::uint64_t> read_u64(const Value &v);   // "expected u64"
Read<std::uint64_t> read_usize(const Value &v); // "expected usize" (64-bit)
Read<std::int32_t> read_i32(const Value &v);    // "expected i32"
Read<double> read_f64(const Value &v);          // "expected f64"
// The float nearest to d, rounding to infinity past the float range (a plain cast
// would be undefined there).
float narrow_to_float(double d);
Read<float> read_f32(const Value &v); // "expected f32", nearest float, may be inf

template <class T> using Reader = std::function<Read<T>(const Value &)>;

// null reads as none; anything else through `read`.
template <class T, class F> Read<std::optional<T>> read_optional(const Value &v, F &&read) {
  if (v.is_null())
    return std::optional<T>{};
  auto r = read(v);
  if (!r)
    return std::unexpected(std::move(r.error()));
  return std::optional<T>{std::move(*r)};
}

// A JSON array ("expected a sequence"), each element through `read`; the first
// failing element's message is the result.
template <class T, class F> Read<std::vector<T>> read_vector(const Value &v, F &&read) {
  if (!v.is_array())
    return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<T> out;
  out.reserve(v.size());
  for (const auto &e : v) {
    auto r = read(e);
    if (!r)
      return std::unexpected(std::move(r.error()));
    out.push_back(std::move(*r));
  }
  return out;
}

// A JSON object ("expected a map") whose member values go through `read`.
template <class T, class F> Read<std::map<std::string, T>> read_map(const Value &v, F &&read) {
  if (!v.is_object())
    return std::unexpected(invalid_type(v, "a map"));
  std::map<std::string, T> out;
  for (const auto &[k, e] : v.items()) {
    auto r = read(e);
    if (!r)
      return std::unexpected(std::move(r.error()));
    out.emplace(k, std::move(*r));
  }
  return out;
}

// ---- Records ---------------------------------------------------------------------

// One field of a record: its key, whether it may be absent (then the target keeps
// the value it had before the read: initialise it with the default), and how to
// read a present value into the target (returns the message on failure).
struct RecordField {
  std::string_view key;
  bool required = true;
  std::function<std::optional<std::string>(const Value &)> read;
};

// Reads a record given as an object (members in any order, unknown keys ignored;
// a required field never seen: "missing field `k`", first in field order) or as an
// array of member values in field order (too short for a required field: "invalid
// length N, expected struct NAME with M elements"; too long: "invalid length N,
// expected fewer elements in array"). Anything else: "invalid type: ..., expected
// struct NAME". The first error ends the read. `name` is e.g. "TransformResult".
std::expected<void, std::string> read_record(const Value &v, std::string_view name,
                                             std::span<const RecordField> fields);

// Builds a field that reads into `target` with `read` (a function Value -> Read<T>).
template <class T, class F>
RecordField field(std::string_view key, T &target, F read, bool required = true) {
  return RecordField{key, required, [&target, read](const Value &v) -> std::optional<std::string> {
                       auto r = read(v);
                       if (!r)
                         return std::move(r.error());
                       target = std::move(*r);
                       return std::nullopt;
                     }};
}

// An optional field: absent or null reads as none.
template <class T, class F>
RecordField optional_field(std::string_view key, std::optional<T> &target, F read) {
  return RecordField{key, false, [&target, read](const Value &v) -> std::optional<std::string> {
                       auto r = read_optional<T>(v, read);
                       if (!r)
                         return std::move(r.error());
                       target = std::move(*r);
                       return std::nullopt;
                     }};
}

// ---- Command arguments -------------------------------------------------------------

// Reads a command's arguments key by key from the request object, in the order the
// body asks for them. A failure reads "invalid args `KEY` for command `CMD`: REASON";
// an absent (required) key's reason is "command CMD missing required key KEY". An
// argument object that is not an object counts as having no keys.
// `args` must outlive the reader.
class CommandArgs {
public:
  CommandArgs(std::string_view command, const Value &args) : command_(command), args_(args) {}

  template <class F>
  auto get(std::string_view key, F &&read) const
      -> Read<typename std::invoke_result_t<F, const Value &>::value_type> {
    const Value *v = find(key);
    if (!v)
      return std::unexpected(wrap(key, missing_key(key)));
    auto r = read(*v);
    if (!r)
      return std::unexpected(wrap(key, r.error()));
    return r;
  }

  // Absent or null: none.
  template <class F>
  auto get_optional(std::string_view key, F &&read) const
      -> Read<std::optional<typename std::invoke_result_t<F, const Value &>::value_type>> {
    using T = typename std::invoke_result_t<F, const Value &>::value_type;
    const Value *v = find(key);
    if (!v || v->is_null())
      return std::optional<T>{};
    auto r = read(*v);
    if (!r)
      return std::unexpected(wrap(key, r.error()));
    return std::optional<T>{std::move(*r)};
  }

  std::string_view command() const { return command_; }
  // "invalid args `KEY` for command `CMD`: REASON"
  std::string wrap(std::string_view key, std::string_view reason) const;

private:
  const Value *find(std::string_view key) const;
  std::string missing_key(std::string_view key) const;

  std::string command_;
  const Value &args_;
};

} // namespace tovk::json
