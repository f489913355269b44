#include "support/json_messages.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/utf8.h"

namespace tovk::json {

namespace {

// Lays out shortest scientific digits ("-1.25e+02") in plain decimal ("-125.0").
std::string plain_decimal(std::string_view sci) {
  const auto e_pos = sci.find('e');
  std::string_view mantissa = sci.substr(0, e_pos);
  int exponent = 0;
  std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+'), sci.data() + sci.size(),
                  exponent);
  std::string out;
  if (mantissa.front() == '-') {
    out += '-';
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.')
      digits += c;
  // The value is 0.DIGITS x 10^(exponent + 1).
  const int point = exponent + 1;
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

template <class F> std::string format_shortest(F value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  return plain_decimal(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

} // namespace

std::string format_float(double d) {
  return format_shortest(d);
}
std::string format_float32(float f) {
  return format_shortest(f);
}

namespace {

// Characters that are shown escaped inside quoted texts: controls, invisible
// formatting characters, and combining marks (which would otherwise attach to the
// opening quote or the previous character).
bool needs_unicode_escape(char32_t c) {
  struct Range {
    char32_t lo, hi;
  };
  static constexpr Range kRanges[] = {
      {0x0000, 0x001F},   {0x007F, 0x009F}, {0x00AD, 0x00AD}, {0x0300, 0x036F}, {0x0483, 0x0489},
      {0x0591, 0x05BD},   {0x0610, 0x061A}, {0x061C, 0x061C}, {0x064B, 0x065F}, {0x0900, 0x0902},
      {0x093A, 0x093A},   {0x093C, 0x093C}, {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957},
      {0x0962, 0x0963},   {0x0981, 0x0981}, {0x09BC, 0x09BC}, {0x09BE, 0x09BE}, {0x09C1, 0x09C4},
      {0x09CD, 0x09CD},   {0x09D7, 0x09D7}, {0x09E2, 0x09E3}, {0x09FE, 0x09FE}, {0x180B, 0x180F},
      {0x200B, 0x200F},   {0x2028, 0x202E}, {0x2060, 0x2064}, {0x2066, 0x206F}, {0x20D0, 0x20F0},
      {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE007F},
      {0xE0100, 0xE01EF},
  };
  for (const auto &r : kRanges) {
    if (c < r.lo)
      return false;
    if (c <= r.hi)
      return true;
  }
  return false;
}

} // namespace

std::string debug_quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t start = pos;
    const char32_t c = utf8::decode_next(s, pos);
    switch (c) {
    case '"':
      out += "\\\"";
      continue;
    case '\\':
      out += "\\\\";
      continue;
    case '\n':
      out += "\\n";
      continue;
    case '\r':
      out += "\\r";
      continue;
    case '\t':
      out += "\\t";
      continue;
    case 0:
      out += "\\0";
      continue;
    default:
      break;
    }
    if (needs_unicode_escape(c))
      out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    else
      out.append(s.substr(start, pos - start));
  }
  out += '"';
  return out;
}

std::string describe(const Value &v) {
  switch (v.type()) {
  case Value::value_t::null:
    return "null";
  case Value::value_t::boolean:
    return fmt::format("boolean `{}`", v.get<bool>());
  case Value::value_t::number_unsigned:
    return fmt::format("integer `{}`", v.get<std::uint64_t>());
  case Value::value_t::number_integer:
    return fmt::format("integer `{}`", v.get<std::int64_t>());
  case Value::value_t::number_float:
    return fmt::format("floating point `{}`", format_float(v.get<double>()));
  case Value::value_t::string:
    return "string " + debug_quote(v.get_ref<const std::string &>());
  case Value::value_t::array:
    return "sequence";
  case Value::value_t::object:
    return "map";
  default:
    return "unit";
  }
}

std::string invalid_type(const Value &found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}
std::string invalid_value(std::string_view found_description, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found_description, expected);
}
std::string invalid_length(std::size_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}
std::string missing_field(std::string_view key) {
  return fmt::format("missing field `{}`", key);
}
std::string duplicate_field(std::string_view key) {
  return fmt::format("duplicate field `{}`", key);
}
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  std::string out = fmt::format("unknown variant `{}`, ", name);
  if (expected.empty())
    return out + "there are no variants";
  out += expected.size() == 1 ? "expected " : "expected one of ";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i)
      out += ", ";
    out += fmt::format("`{}`", expected[i]);
  }
  return out;
}

} // namespace tovk::json
