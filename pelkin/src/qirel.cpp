#include "pelkin/qirel.h"

#include <algorithm>

#include "base/utf8.h"

namespace pelkin {
namespace {

using G = QirelGroupId;

struct StateGroups {
  std::array<G, 8> order;
  std::size_t count;
};

// Groups each state tries, in order; on equal length the earlier group wins.
constexpr std::array<StateGroups, 4> kStates = {{
    {{G::Sign, G::Vowel, G::Semicolon, G::Digit, G::Punctuation, G::Reph, G::Conjunct,
      G::Consonant},
     8},
    {{G::Sign, G::Vowel, G::Punctuation, G::Semicolon, G::Digit, G::Reph, G::Conjunct,
      G::Consonant},
     8},
    {{G::Semicolon, G::YaPhalaAa, G::Conjunct, G::Consonant, G::Kar}, 5},
    {{G::Sign, G::Semicolon, G::Digit, G::Punctuation, G::Kar, G::Conjunct, G::Phala, G::Consonant},
     8},
}};

// The state a winning group leads to; the same from every state that tries it.
constexpr QirelState next_state(G group) {
  switch (group) {
  case G::Sign:
  case G::Vowel:
  case G::Kar:
  case G::YaPhalaAa:
    return QirelState::AfterVowel;
  case G::Semicolon:
  case G::Digit:
  case G::Punctuation:
    return QirelState::Start;
  case G::Reph:
    return QirelState::AfterReph;
  case G::Conjunct:
  case G::Consonant:
  case G::Phala:
    return QirelState::AfterConsonant;
  }
  return QirelState::Start;
}

} // namespace

QirelGroup::QirelGroup(std::span<const QirelEntry> entries)
    : entries_(entries.begin(), entries.end()) {
  std::ranges::sort(entries_, {}, &QirelEntry::key);
  for (const QirelEntry &e : entries_)
    max_key_ = std::max(max_key_, e.key.size());
}

const QirelEntry *QirelGroup::longest_prefix(std::string_view text) const {
  for (std::size_t len = std::min(max_key_, text.size()); len > 0; --len) {
    const std::string_view probe = text.substr(0, len);
    auto it = std::ranges::lower_bound(entries_, probe, {}, &QirelEntry::key);
    if (it != entries_.end() && it->key == probe)
      return &*it;
  }
  return nullptr;
}

QirelTranscriber build_qirel_transcriber() {
  QirelTranscriber t;
  for (std::size_t g = 0; g < QIREL_GROUP_COUNT; ++g)
    t.groups[g] = QirelGroup(qirel_group_entries(static_cast<G>(g)));
  return t;
}

std::string transcribe_qirel(const QirelTranscriber &transcriber, std::string_view roman) {
  std::string out;
  out.reserve(64);
  QirelState state = QirelState::Start;
  while (!roman.empty()) {
    const StateGroups &tried = kStates[static_cast<std::size_t>(state)];
    const QirelEntry *winner = nullptr;
    G winner_group = G::Vowel;
    for (std::size_t i = 0; i < tried.count; ++i) {
      const QirelEntry *e = transcriber.group(tried.order[i]).longest_prefix(roman);
      if (e && (!winner || e->key.size() > winner->key.size())) {
        winner = e;
        winner_group = tried.order[i];
      }
    }
    if (!winner) {
      // One whole character, or one byte that starts none: what follows a stray lead
      // byte is still transcribed.
      const std::size_t n = tovk::utf8::sequence_length(roman, 0);
      out.append(roman.substr(0, n));
      roman.remove_prefix(n);
      state = QirelState::Start;
      continue;
    }
    if (state == QirelState::AfterConsonant && winner_group == G::Phala)
      out += "্";
    out += winner->output;
    roman.remove_prefix(winner->key.size());
    state = next_state(winner_group);
  }
  return out;
}

} // namespace pelkin
