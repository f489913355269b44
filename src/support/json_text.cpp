#include "support/json_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "base/utf8.h"
#include "support/json_messages.h"

namespace tovk::json {

namespace {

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
      if (depth >= MAX_JSON_DEPTH)
        return fail("recursion limit exceeded");
      return parse_array(out, depth + 1);
    case '{':
      if (depth >= MAX_JSON_DEPTH)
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
        if (!utf8::is_valid(chunk)) {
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
        utf8::append(out, cp);
        break;
      }
      default:
        --pos_;
        return fail("invalid escape");
      }
    }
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

std::optional<std::string> json_depth_error(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i; // the escaped byte never ends the string
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        std::size_t line = 1, column = 0;
        for (std::size_t k = 0; k <= i; ++k) {
          if (text[k] == '\n') {
            ++line;
            column = 0;
          } else {
            ++column;
          }
        }
        return fmt::format("recursion limit exceeded at line {} column {}", line, column);
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

} // namespace tovk::json
