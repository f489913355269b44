#define PCRE2_CODE_UNIT_WIDTH 8
#include "humanize/regex_p.h"

#include <pcre2.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace tovk::humanize {
namespace {

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace

LiteralStartRegex::LiteralStartRegex(std::string_view pattern,
                                     std::span<const std::string_view> starts, bool caseless,
                                     const char *abort_message)
    : anchored_("\\G(?:" + std::string(pattern) + ")", abort_message), starts_(starts),
      caseless_(caseless) {
  for (std::size_t i = 0; i < kMaxLeads; ++i) {
    first_[i] = Bytes16{} | 0xFF;
    second_[i] = Bytes16{} | 0xFF;
    third_[i] = Bytes16{} | 0xFF;
  }
  std::size_t lead_count = 0;
  for (std::string_view start : starts) {
    const bool usable =
        start.size() >= 3 && std::ranges::all_of(start, [&](char c) {
          const auto b = static_cast<unsigned char>(c);
          return b < 0x80 && (!caseless || (ascii_lower(c) == c && c != 'k' && c != 's'));
        });
    const unsigned char fold = caseless ? 0x20 : 0;
    const auto c0 = static_cast<unsigned char>(static_cast<unsigned char>(start[0]) | fold);
    const auto c1 = static_cast<unsigned char>(static_cast<unsigned char>(start[1]) | fold);
    const auto c2 = static_cast<unsigned char>(static_cast<unsigned char>(start[2]) | fold);
    bool known = false;
    for (std::size_t i = 0; i < lead_count; ++i)
      known = known || (first_[i][0] == c0 && second_[i][0] == c1 && third_[i][0] == c2);
    if (!usable || (!known && lead_count == kMaxLeads)) {
      std::fprintf(stderr, "%s: literal start \"%.*s\" of /%.*s/\n", abort_message,
                   static_cast<int>(start.size()), start.data(), static_cast<int>(pattern.size()),
                   pattern.data());
      std::abort();
    }
    if (known)
      continue;
    first_[lead_count] = Bytes16{} | c0;
    second_[lead_count] = Bytes16{} | c1;
    third_[lead_count] = Bytes16{} | c2;
    ++lead_count;
  }
}

bool LiteralStartRegex::starts_at(std::string_view subject, std::size_t at) const {
  return std::ranges::any_of(starts_, [&](std::string_view start) {
    if (subject.size() - at < start.size())
      return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
      const char c = caseless_ ? ascii_lower(subject[at + i]) : subject[at + i];
      if (c != start[i])
        return false;
    }
    return true;
  });
}

inline LiteralStartRegex::Bytes16 LiteralStartRegex::lead_hits(const unsigned char *block) const {
  Bytes16 here, next, after;
  std::memcpy(&here, block, 16);
  std::memcpy(&next, block + 1, 16);
  std::memcpy(&after, block + 2, 16);
  if (caseless_) {
    // Sets bit 0x20 of letters and of some other bytes: only more places to check exactly.
    here |= 0x20;
    next |= 0x20;
    after |= 0x20;
  }
  Bytes16 hits = {};
  for (std::size_t i = 0; i < kMaxLeads; ++i)
    hits |= reinterpret_cast<Bytes16>((here == first_[i]) & (next == second_[i]) &
                                      (after == third_[i]));
  return hits;
}

static_assert(std::endian::native == std::endian::little, "try_hits reads lanes little-endian");

std::optional<MatchRange> LiteralStartRegex::try_hits(std::string_view subject, std::size_t at,
                                                      Bytes16 hits, MatchScratch &scratch) const {
  std::uint64_t halves[2];
  std::memcpy(halves, &hits, 16);
  for (std::size_t half = 0; half < 2; ++half)
    for (std::uint64_t lanes = halves[half]; lanes != 0;) {
      // A hit lane is a byte of ones; on little-endian byte k of a word is bits 8k to 8k+7.
      const int bit = std::countr_zero(lanes);
      lanes &= ~(std::uint64_t{0xFF} << bit);
      const std::size_t pos = at + half * 8 + static_cast<std::size_t>(bit) / 8;
      if (pos + 1 >= subject.size() || !starts_at(subject, pos))
        continue;
      if (auto match = anchored_.find(subject, pos, scratch))
        return match;
    }
  return std::nullopt;
}

#if defined(__x86_64__) || defined(__i386__)
namespace {

using Bytes32 = unsigned char __attribute__((vector_size(32)));

// Where the first 32 bytes from `at` on (with two more after them) may hold a start's first
// three bytes, or the place where fewer than 34 bytes are left: lead_hits twice as wide.
__attribute__((target("avx2"))) std::size_t
skip_without_leads_avx2(const unsigned char *bytes, std::size_t at, std::size_t size,
                        const unsigned char (*leads)[3], std::size_t count, bool caseless) {
  Bytes32 first[8], second[8], third[8];
  for (std::size_t i = 0; i < count; ++i) {
    first[i] = Bytes32{} | leads[i][0];
    second[i] = Bytes32{} | leads[i][1];
    third[i] = Bytes32{} | leads[i][2];
  }
  for (; at + 34 <= size; at += 32) {
    Bytes32 here, next, after;
    std::memcpy(&here, bytes + at, 32);
    std::memcpy(&next, bytes + at + 1, 32);
    std::memcpy(&after, bytes + at + 2, 32);
    if (caseless) {
      here |= 0x20;
      next |= 0x20;
      after |= 0x20;
    }
    Bytes32 hits = {};
    for (std::size_t i = 0; i < count; ++i)
      hits |=
          reinterpret_cast<Bytes32>((here == first[i]) & (next == second[i]) & (after == third[i]));
    std::uint64_t quarters[4];
    std::memcpy(quarters, &hits, 32);
    if ((quarters[0] | quarters[1] | quarters[2] | quarters[3]) != 0)
      break;
  }
  return at;
}

} // namespace
#endif

std::optional<MatchRange> LiteralStartRegex::find(std::string_view subject, std::size_t from,
                                                  MatchScratch &scratch) const {
  static_assert(kMaxLeads <= 8);
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  unsigned char leads[kMaxLeads][3];
  for (std::size_t i = 0; i < kMaxLeads; ++i) {
    leads[i][0] = first_[i][0];
    leads[i][1] = second_[i][0];
    leads[i][2] = third_[i][0];
  }
#endif
  // The starts are ASCII, so every place tried begins a character.
  const auto *bytes = reinterpret_cast<const unsigned char *>(subject.data());
  std::size_t at = from;
  while (at + 18 <= subject.size()) {
    // Wide blocks passed over first where the processor has them; the two narrow blocks of a
    // wide one that may hold a start are then checked place by place.
    std::size_t blocks = subject.size();
#if defined(__x86_64__) || defined(__i386__)
    if (avx2) {
      at = skip_without_leads_avx2(bytes, at, subject.size(), leads, kMaxLeads, caseless_);
      blocks = 2;
    }
#endif
    for (; blocks > 0 && at + 18 <= subject.size(); --blocks, at += 16) {
      const Bytes16 hits = lead_hits(bytes + at);
      std::uint64_t halves[2];
      std::memcpy(halves, &hits, 16);
      if ((halves[0] | halves[1]) == 0)
        continue;
      if (auto match = try_hits(subject, at, hits, scratch))
        return match;
    }
  }
  if (at + 1 >= subject.size())
    return std::nullopt;
  unsigned char tail[18] = {};
  std::memcpy(tail, bytes + at, subject.size() - at);
  return try_hits(subject, at, lead_hits(tail), scratch);
}

} // namespace tovk::humanize
