#include "support/json_read.h"

#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

namespace tovk::json {

// ---- Readers of plain values ----------------------------------------------------

Read<std::string> read_string(const Value &v) {
  if (!v.is_string())
    return std::unexpected(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Read<bool> read_bool(const Value &v) {
  if (!v.is_boolean())
    return std::unexpected(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

namespace {

// An integer within [lo, hi] (as signed/unsigned 64-bit bounds).
template <class T> Read<T> read_integer(const Value &v, std::string_view name) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
      return std::unexpected(invalid_value(describe(v), name));
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0)
        return std::unexpected(invalid_value(describe(v), name));
      if (static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max())
        return std::unexpected(invalid_value(describe(v), name));
    } else {
      if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
        return std::unexpected(invalid_value(describe(v), name));
    }
    return static_cast<T>(i);
  }
  return std::unexpected(invalid_type(v, name));
}

} // namespace

Read<std::uint32_t> read_u32(const Value &v) {
  return read_integer<std::uint32_t>(v, "u32");
}
Read<std::uint64_t> read_u64(const Value &v) {
  return read_integer<std::uint64_t>(v, "u64");
}
Read<std::uint64_t> read_usize(const Value &v) {
  return read_integer<std::uint64_t>(v, "usize");
}
Read<std::int32_t> read_i32(const Value &v) {
  return read_integer<std::int32_t>(v, "i32");
}

Read<double> read_f64(const Value &v) {
  if (!v.is_number())
    return std::unexpected(invalid_type(v, "f64"));
  return v.get<double>();
}

float narrow_to_float(double d) {
  constexpr double max = std::numeric_limits<float>::max();
  // Halfway between the largest float and 2^128: from here on the nearest is infinity.
  const double overflow = max + std::ldexp(1.0, 103);
  if (std::isnan(d))
    return std::numeric_limits<float>::quiet_NaN();
  if (std::fabs(d) >= overflow)
    return static_cast<float>(std::copysign(std::numeric_limits<double>::infinity(), d));
  if (std::fabs(d) > max)
    return static_cast<float>(std::copysign(max, d));
  return static_cast<float>(d);
}

Read<float> read_f32(const Value &v) {
  if (!v.is_number())
    return std::unexpected(invalid_type(v, "f32"));
  return narrow_to_float(v.get<double>());
}

// ---- Records ---------------------------------------------------------------------

std::expected<void, std::string> read_record(const Value &v, std::string_view name,
                                             std::span<const RecordField> fields) {
  if (v.is_array()) {
    std::size_t i = 0;
    for (; i < fields.size(); ++i) {
      if (i >= v.size()) {
        if (fields[i].required)
          return std::unexpected(invalid_length(
              v.size(), fmt::format("struct {} with {} elements", name, fields.size())));
        continue;
      }
      if (auto err = fields[i].read(v[i]))
        return std::unexpected(std::move(*err));
    }
    if (v.size() > fields.size())
      return std::unexpected(invalid_length(v.size(), "fewer elements in array"));
    return {};
  }
  if (!v.is_object())
    return std::unexpected(invalid_type(v, fmt::format("struct {}", name)));
  // A parsed value cannot repeat a key (parse_json_text refuses or merges them), so
  // every field is seen at most once here.
  std::vector<bool> seen(fields.size(), false);
  for (const auto &[key, member] : v.items()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].key != key)
        continue;
      if (seen[i])
        return std::unexpected(duplicate_field(key));
      seen[i] = true;
      if (auto err = fields[i].read(member))
        return std::unexpected(std::move(*err));
      break;
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].required && !seen[i])
      return std::unexpected(missing_field(fields[i].key));
  return {};
}

// ---- Command arguments -------------------------------------------------------------

std::string CommandArgs::wrap(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason);
}

const Value *CommandArgs::find(std::string_view key) const {
  if (!args_.is_object())
    return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

std::string CommandArgs::missing_key(std::string_view key) const {
  return fmt::format("command {} missing required key {}", command_, key);
}

} // namespace tovk::json
