#include "support/json_read.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "support/text.h"

namespace tovk::json {

// ---- Parsing -------------------------------------------------------------------

namespace {

constexpr int MAX_DEPTH = 128;

class Parser {
public:
  Parser(std::string_view text, DuplicateKeys duplicates) : s_(text), dup_(duplicates) {}

  Read<Value> parse_document() {
    Value v;
    if (!parse_value(v, 0))
      return std::unexpected(std::move(error_));
    skip_ws();
    if (pos_ < s_.size())
      return fail_here("trailing characters");
    return v;
  }

private:
  std::unexpected<std::string> fail_here(std::string_view what) {
    error_ = positioned(what, pos_ < s_.size() ? pos_ + 1 : s_.size());
    return std::unexpected(error_);
  }
  // Positions count bytes; `end` is one past the byte the error is about.
  std::string positioned(std::string_view what, std::size_t end) const {
    std::size_t line = 1, col = 0;
    for (std::size_t i = 0; i < end && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        col = 0;
      } else {
        ++col;
      }
    }
    return fmt::format("{} at line {} column {}", what, line, col);
  }
  bool fail(std::string_view what) {
    error_ = positioned(what, pos_ < s_.size() ? pos_ + 1 : s_.size());
    return false;
  }
  bool fail_eof(std::string_view what) {
    error_ = positioned(what, s_.size());
    return false;
  }

  void skip_ws() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }

  bool parse_value(Value &out, int depth) {
    skip_ws();
    if (pos_ >= s_.size())
      return fail_eof("EOF while parsing a value");
    switch (s_[pos_]) {
    case 'n':
      return literal("null", out, Value(nullptr));
    case 't':
      return literal("true", out, Value(true));
    case 'f':
      return literal("false", out, Value(false));
    case '"': {
      std::string str;
      if (!parse_string(str))
        return false;
      out = std::move(str);
      return true;
    }
    case '[':
      if (depth >= MAX_DEPTH)
        return fail("recursion limit exceeded");
      return parse_array(out, depth + 1);
    case '{':
      if (depth >= MAX_DEPTH)
        return fail("recursion limit exceeded");
      return parse_object(out, depth + 1);
    default:
      if (s_[pos_] == '-' || (s_[pos_] >= '0' && s_[pos_] <= '9'))
        return parse_number(out);
      return fail("expected value");
    }
  }

  bool literal(std::string_view word, Value &out, Value v) {
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (pos_ + i >= s_.size()) {
        pos_ = s_.size();
        return fail_eof("EOF while parsing a value");
      }
      if (s_[pos_ + i] != word[i]) {
        pos_ += i;
        return fail(i == 0 ? "expected value" : "expected ident");
      }
    }
    pos_ += word.size();
    out = std::move(v);
    return true;
  }

  bool parse_number(Value &out) {
    const std::size_t start = pos_;
    bool negative = false, is_float = false;
    if (s_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    auto digits = [&] {
      const std::size_t b = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
        ++pos_;
      return pos_ - b;
    };
    if (pos_ >= s_.size())
      return fail_eof("EOF while parsing a value");
    if (s_[pos_] == '0') {
      ++pos_;
      if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
        return fail("invalid number");
    } else if (digits() == 0) {
      return fail("invalid number");
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      is_float = true;
      ++pos_;
      if (digits() == 0)
        return pos_ >= s_.size() ? fail_eof("EOF while parsing a value") : fail("invalid number");
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      is_float = true;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-'))
        ++pos_;
      if (digits() == 0)
        return pos_ >= s_.size() ? fail_eof("EOF while parsing a value") : fail("invalid number");
    }
    const char *b = s_.data() + start, *e = s_.data() + pos_;
    if (!is_float) {
      if (negative) {
        std::int64_t i = 0;
        if (std::from_chars(b, e, i).ec == std::errc{}) {
          if (i == 0)
            out = std::uint64_t{0};
          else
            out = i;
          return true;
        }
      } else {
        std::uint64_t u = 0;
        if (std::from_chars(b, e, u).ec == std::errc{}) {
          out = u;
          return true;
        }
      }
    }
    double d = 0;
    const auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Underflow reads as zero; overflow is refused.
      bool big_exponent = false;
      for (const char *p = b; p < e; ++p)
        if (*p == 'e' || *p == 'E')
          big_exponent = p + 1 < e && p[1] != '-';
      if (big_exponent || !is_float)
        return fail("number out of range");
      d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc{} || !std::isfinite(d)) {
      return fail("number out of range");
    }
    out = d;
    return true;
  }

  int hex4() {
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= s_.size())
        return -2;
      const char c = s_[pos_];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return -1;
      v = v * 16 + d;
      ++pos_;
    }
    return v;
  }

  bool parse_string(std::string &out) {
    ++pos_; // opening quote
    for (;;) {
      const std::size_t run = pos_;
      while (pos_ < s_.size()) {
        const auto c = static_cast<unsigned char>(s_[pos_]);
        if (c == '"' || c == '\\' || c < 0x20)
          break;
        ++pos_;
      }
      if (run != pos_) {
        const std::string_view chunk = s_.substr(run, pos_ - run);
        if (!valid_utf8(chunk)) {
          error_ = positioned("invalid unicode code point", pos_);
          return false;
        }
        out.append(chunk);
      }
      if (pos_ >= s_.size())
        return fail_eof("EOF while parsing a string");
      const char c = s_[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c != '\\')
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
      ++pos_;
      if (pos_ >= s_.size())
        return fail_eof("EOF while parsing a string");
      const char esc = s_[pos_++];
      switch (esc) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        int u = hex4();
        if (u == -2)
          return fail_eof("EOF while parsing a string");
        if (u < 0)
          return fail("invalid escape");
        char32_t cp = static_cast<char32_t>(u);
        if (cp >= 0xDC00 && cp <= 0xDFFF)
          return fail("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (pos_ + 1 >= s_.size())
            return fail_eof("unexpected end of hex escape");
          if (s_[pos_] != '\\' || s_[pos_ + 1] != 'u')
            return fail("lone leading surrogate in hex escape");
          pos_ += 2;
          const int lo = hex4();
          if (lo == -2)
            return fail_eof("EOF while parsing a string");
          if (lo < 0)
            return fail("invalid escape");
          if (lo < 0xDC00 || lo > 0xDFFF)
            return fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(lo) - 0xDC00);
        }
        text::append_utf8(out, cp);
        break;
      }
      default:
        --pos_;
        return fail("invalid escape");
      }
    }
  }

  static bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b < 0x80) {
        ++i;
        continue;
      }
      std::size_t p = i;
      const char32_t c = text::decode_next(s, p);
      // decode_next marks bad bytes as U+FFFD one byte at a time; a real U+FFFD is 3 bytes.
      if (c == 0xFFFD && p - i != 3)
        return false;
      i = p;
    }
    return true;
  }

  bool parse_array(Value &out, int depth) {
    ++pos_;
    out = Value::array();
    skip_ws();
    if (pos_ >= s_.size())
      return fail_eof("EOF while parsing a list");
    if (s_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      Value elem;
      if (!parse_value(elem, depth))
        return false;
      out.push_back(std::move(elem));
      skip_ws();
      if (pos_ >= s_.size())
        return fail_eof("EOF while parsing a list");
      if (s_[pos_] == ']') {
        ++pos_;
        return true;
      }
      if (s_[pos_] != ',')
        return fail("expected `,` or `]`");
      ++pos_;
      skip_ws();
      if (pos_ < s_.size() && s_[pos_] == ']')
        return fail("trailing comma");
    }
  }

  bool parse_object(Value &out, int depth) {
    ++pos_;
    out = Value::object();
    skip_ws();
    if (pos_ >= s_.size())
      return fail_eof("EOF while parsing an object");
    if (s_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_ws();
      if (pos_ >= s_.size())
        return fail_eof("EOF while parsing an object");
      if (s_[pos_] != '"')
        return fail(s_[pos_] == '}' ? "trailing comma" : "key must be a string");
      std::string key;
      if (!parse_string(key))
        return false;
      skip_ws();
      if (pos_ >= s_.size())
        return fail_eof("EOF while parsing an object");
      if (s_[pos_] != ':')
        return fail("expected `:`");
      ++pos_;
      Value v;
      if (!parse_value(v, depth))
        return false;
      auto it = out.find(key);
      if (it != out.end()) {
        if (dup_ == DuplicateKeys::refuse) {
          error_ = duplicate_field(key);
          return false;
        }
        *it = std::move(v);
      } else {
        out.emplace(std::move(key), std::move(v));
      }
      skip_ws();
      if (pos_ >= s_.size())
        return fail_eof("EOF while parsing an object");
      if (s_[pos_] == '}') {
        ++pos_;
        return true;
      }
      if (s_[pos_] != ',')
        return fail("expected `,` or `}`");
      ++pos_;
    }
  }

  std::string_view s_;
  DuplicateKeys dup_;
  std::size_t pos_ = 0;
  std::string error_;
};

} // namespace

Read<Value> parse_json_text(std::string_view text, DuplicateKeys duplicates) {
  return Parser(text, duplicates).parse_document();
}

// ---- Descriptions and messages -------------------------------------------------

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
    const char32_t c = text::decode_next(s, pos);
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
Read<std::int64_t> read_i64(const Value &v) {
  return read_integer<std::int64_t>(v, "i64");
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
