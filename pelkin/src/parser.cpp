#include "pelkin/parser.h"

#include <algorithm>
#include <map>

#include "base/utf8.h"

namespace pelkin {
namespace {

// Byte classes of the folded text. Bytes >= 0x80 belong to non-ASCII characters: non-letters
// that equal no ASCII target, which is all the conditions need to know about them.
constexpr bool is_ascii_letter(unsigned char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

constexpr bool is_vowel(unsigned char c) {
  switch (c) {
  case 'A':
  case 'E':
  case 'I':
  case 'O':
  case 'U':
  case 'a':
  case 'e':
  case 'i':
  case 'o':
  case 'u':
    return true;
  default:
    return false;
  }
}

constexpr bool in_class(unsigned char c, CharClass cls) {
  switch (cls) {
  case CharClass::Vowel:
    return is_vowel(c);
  case CharClass::Consonant:
    return is_ascii_letter(c) && !is_vowel(c);
  case CharClass::NonLetter:
    return !is_ascii_letter(c);
  case CharClass::Digit:
    return c >= '0' && c <= '9';
  }
  return false;
}

constexpr std::array<char, 256> make_fold_table() {
  std::array<char, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<char>(i);
  for (char c : std::string_view("ABCEFHKLMPQVWX"))
    table[static_cast<unsigned char>(c)] = c | 0x20;
  return table;
}
constexpr std::array<char, 256> kFold = make_fold_table();

bool condition_holds(const ContextCondition &cond, unsigned char previous, unsigned char next) {
  const bool before = cond.side == Side::PrecededBy || cond.side == Side::NotPrecededBy;
  const unsigned char c = before ? previous : next;
  const bool hit = cond.is_class ? in_class(c, cond.char_class)
                                 : c == static_cast<unsigned char>(cond.character);
  const bool negated = cond.side == Side::NotPrecededBy || cond.side == Side::NotFollowedBy;
  return hit != negated;
}

std::string_view choose_output(const TranscriptionPattern &rule, unsigned char previous,
                               unsigned char next) {
  for (const ContextualOutput &alt : rule.alternatives) {
    if (std::all_of(alt.conditions.begin(), alt.conditions.end(),
                    [&](const ContextCondition &c) { return condition_holds(c, previous, next); }))
      return alt.output;
  }
  return rule.output;
}

} // namespace

char fold_velto_case(char c) {
  return kFold[static_cast<unsigned char>(c)];
}

VeltoTranscriber::VeltoTranscriber() : VeltoTranscriber(VELTO_PATTERNS) {}

VeltoTranscriber::VeltoTranscriber(std::span<const TranscriptionPattern> patterns)
    : patterns_(patterns) {
  // Build with ordered child maps, then flatten each node's children into one sorted run of
  // edges so a lookup touches a few adjacent bytes.
  std::vector<std::map<char, std::uint16_t>> children(1);
  std::vector<std::int16_t> rules(1, -1);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    std::uint16_t node = 0;
    for (char byte : patterns[i].roman) {
      auto [it, added] = children[node].try_emplace(byte, 0);
      if (added) {
        it->second = static_cast<std::uint16_t>(children.size());
        children.emplace_back();
        rules.push_back(-1);
      }
      node = it->second;
    }
    if (node != 0 && rules[node] < 0)
      rules[node] = static_cast<std::int16_t>(i);
  }
  nodes_.resize(children.size());
  for (std::size_t n = 0; n < children.size(); ++n) {
    nodes_[n].rule = rules[n];
    nodes_[n].first_edge = static_cast<std::uint16_t>(edges_.size());
    nodes_[n].edge_count = static_cast<std::uint16_t>(children[n].size());
    for (auto [byte, child] : children[n])
      edges_.push_back({byte, child});
  }
  for (auto [byte, child] : children[0])
    root_[static_cast<unsigned char>(byte)] = child;
}

const TranscriptionPattern *VeltoTranscriber::match(std::string_view rest, bool fold,
                                                    std::size_t &length) const {
  if (rest.empty())
    return nullptr;
  const auto first =
      static_cast<unsigned char>(fold ? kFold[static_cast<unsigned char>(rest[0])] : rest[0]);
  std::size_t node = root_[first];
  if (node == 0)
    return nullptr;
  const TranscriptionPattern *best = nullptr;
  if (nodes_[node].rule >= 0) {
    best = &patterns_[static_cast<std::size_t>(nodes_[node].rule)];
    length = 1;
  }
  for (std::size_t i = 1; i < rest.size(); ++i) {
    const char byte = fold ? kFold[static_cast<unsigned char>(rest[i])] : rest[i];
    const Node &n = nodes_[node];
    const Edge *edge = edges_.data() + n.first_edge;
    const Edge *end = edge + n.edge_count;
    while (edge != end && edge->byte != byte)
      ++edge;
    if (edge == end)
      break;
    node = edge->node;
    if (nodes_[node].rule >= 0) {
      best = &patterns_[static_cast<std::size_t>(nodes_[node].rule)];
      length = i + 1;
    }
  }
  return best;
}

const TranscriptionPattern *VeltoTranscriber::longest_pattern_prefix(std::string_view rest) const {
  std::size_t length = 0;
  return match(rest, false, length);
}

void VeltoTranscriber::transcribe(std::string_view text, std::string &out) const {
  out.clear();
  unsigned char previous = ' ';
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t length = 0;
    if (const TranscriptionPattern *rule = match(text.substr(pos), true, length)) {
      const std::size_t after = pos + length;
      const unsigned char next =
          after < text.size()
              ? static_cast<unsigned char>(kFold[static_cast<unsigned char>(text[after])])
              : ' ';
      out.append(choose_output(*rule, previous, next));
      previous = static_cast<unsigned char>(rule->roman.back());
      pos = after;
    } else {
      // Malformed input is copied byte for byte and never read past its end.
      const std::size_t len = tovk::utf8::sequence_length(text, pos);
      const char folded = kFold[static_cast<unsigned char>(text[pos])];
      if (len == 1)
        out.push_back(folded);
      else
        out.append(text.substr(pos, len));
      previous = static_cast<unsigned char>(folded);
      pos += len;
    }
  }
}

void transcribe_velto(const VeltoTranscriber &transcriber, std::string_view text,
                      std::string &out) {
  transcriber.transcribe(text, out);
}

std::string transcribe_velto(const VeltoTranscriber &transcriber, std::string_view text) {
  std::string out;
  transcriber.transcribe(text, out);
  return out;
}

} // namespace pelkin
