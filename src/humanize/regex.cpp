#define PCRE2_CODE_UNIT_WIDTH 8
#include "humanize/regex_p.h"

#include <pcre2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tovk::humanize {
namespace {

constexpr std::string_view kWordChar = R"([\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\p{Join_Control}])";
// Unicode White_Space, without the brackets so it also fits inside a class.
constexpr std::string_view kSpaceSet =
    R"(\t\n\x{0B}\f\r\x{20}\x{85}\x{A0}\x{1680})"
    R"(\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";

[[noreturn]] void die(const char *message, std::string_view pattern, int code) {
  PCRE2_UCHAR buf[256];
  pcre2_get_error_message(code, buf, sizeof buf);
  std::fprintf(stderr, "%s: /%.*s/: %s\n", message, static_cast<int>(pattern.size()),
               pattern.data(), reinterpret_cast<const char *>(buf));
  std::abort();
}

// Index of the ")" closing the group opened at `open`, or npos.
std::size_t group_end(std::string_view p, std::size_t open) {
  int depth = 0;
  bool in_class = false;
  for (std::size_t i = open; i < p.size(); ++i) {
    if (p[i] == '\\') {
      ++i;
    } else if (in_class) {
      if (p[i] == ']')
        in_class = false;
    } else if (p[i] == '[') {
      in_class = true;
      if (i + 1 < p.size() && p[i + 1] == '^')
        ++i;
      if (i + 1 < p.size() && p[i + 1] == ']')
        ++i;
    } else if (p[i] == '(') {
      ++depth;
    } else if (p[i] == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

bool may_repeat_zero(std::string_view p, std::size_t after) {
  return after < p.size() && (p[after] == '?' || p[after] == '*' || p[after] == '{');
}

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// True when every match of the pattern from `i` on must begin with a word
// character: an ASCII letter or digit (their case variants are letters
// too), "\d", or a "(?:" group each of whose alternatives does. Then "\b"
// before it needs only its lookbehind half, which keeps PCRE2's
// start-of-match optimisation working.
bool starts_with_word_char(std::string_view p, std::size_t i) {
  if (i >= p.size())
    return false;
  if (is_ascii_alnum(p[i]))
    return !may_repeat_zero(p, i + 1);
  if (p.substr(i, 2) == "\\d")
    return !may_repeat_zero(p, i + 2);
  if (p.substr(i, 3) != "(?:")
    return false;
  const std::size_t close = group_end(p, i);
  if (close == std::string_view::npos || may_repeat_zero(p, close + 1))
    return false;
  // Walk the top-level alternatives.
  std::size_t alt = i + 3;
  for (std::size_t j = alt; j <= close; ++j) {
    if (p[j] == '\\') {
      ++j;
    } else if (p[j] == '(' || p[j] == '[') {
      const std::size_t end = p[j] == '(' ? group_end(p, j) : p.find(']', j + 2);
      if (end == std::string_view::npos)
        return false;
      j = end;
    } else if (p[j] == '|' || j == close) {
      if (!starts_with_word_char(p, alt))
        return false;
      alt = j + 1;
    }
  }
  return true;
}

} // namespace

std::string translate_pattern(std::string_view p) {
  std::string out;
  out.reserve(p.size() * 2);
  bool in_class = false;
  std::size_t class_start = 0; // index just after "[" or "[^"
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '\\' && i + 1 < p.size()) {
      const char e = p[++i];
      if (e == 'b' && !in_class && starts_with_word_char(p, i + 1)) {
        out += "(?<!";
        out += kWordChar;
        out += ')';
      } else if (e == 'b' && !in_class) {
        out += "(?:(?<=";
        out += kWordChar;
        out += ")(?!";
        out += kWordChar;
        out += ")|(?<!";
        out += kWordChar;
        out += ")(?=";
        out += kWordChar;
        out += "))";
      } else if (e == 's') {
        if (!in_class)
          out += '[';
        out += kSpaceSet;
        if (!in_class)
          out += ']';
      } else {
        out += '\\';
        out += e;
      }
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
      out += c;
      if (i + 1 < p.size() && p[i + 1] == '^')
        out += p[++i];
      class_start = i + 1;
      continue;
    }
    // A "]" right after the opening is a literal member, as in Perl.
    if (in_class && c == ']' && i != class_start)
      in_class = false;
    out += c;
  }
  return out;
}

MatchScratch::MatchScratch(std::size_t groups)
    : data_(pcre2_match_data_create(static_cast<std::uint32_t>(groups), nullptr)) {
  if (data_ == nullptr)
    std::abort();
}
MatchScratch::~MatchScratch() {
  pcre2_match_data_free(data_);
}

Regex::Regex(std::string_view pattern, const char *abort_message) {
  const std::string translated = translate_pattern(pattern);
  pcre2_compile_context *ctx = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(ctx, PCRE2_NEWLINE_LF);
  int err = 0;
  PCRE2_SIZE err_offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                        PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &err, &err_offset, ctx);
  pcre2_compile_context_free(ctx);
  if (code_ == nullptr)
    die(abort_message, pattern, err);
  // JIT is an optimisation only; the interpreter is used where it is missing.
  pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

Regex::~Regex() {
  pcre2_code_free(code_);
}

std::optional<MatchRange> Regex::find(std::string_view subject, std::size_t from,
                                      MatchScratch &scratch) const {
  MatchRange whole;
  if (!find_groups(subject, from, scratch, {&whole, 1}))
    return std::nullopt;
  return whole;
}

bool Regex::find_groups(std::string_view subject, std::size_t from, MatchScratch &scratch,
                        std::span<MatchRange> groups) const {
  if (from > subject.size())
    return false;
  const auto *s = reinterpret_cast<PCRE2_SPTR>(subject.data());
  // Inputs are validated once by the caller; checking again per call would
  // make a scan quadratic.
  int rc = pcre2_match(code_, s, subject.size(), from, PCRE2_NO_UTF_CHECK, scratch.get(), nullptr);
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(code_, s, subject.size(), from, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT,
                     scratch.get(), nullptr);
  if (rc < 0)
    return false; // no match, or a resource limit: nothing found
  const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(scratch.get());
  for (std::size_t i = 0; i < groups.size(); ++i)
    groups[i] = MatchRange{ov[2 * i], ov[2 * i + 1]};
  return true;
}

} // namespace tovk::humanize
