#pragma once
// The Qirel transcriber: Roman text to Bangla, where plain letters spell the
// letters and "f" marks the alternatives (tf ট against t ত, fa া against a আ).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelkin {

enum class QirelGroupId : std::uint8_t {
  Vowel = 0,
  Consonant,
  Conjunct,
  Reph,
  Phala,
  Kar,
  Digit,
  Sign,
  Punctuation,
  Semicolon,
  YaPhalaAa,
};
inline constexpr std::size_t QIREL_GROUP_COUNT = 11;

enum class QirelState : std::uint8_t { Start = 0, AfterVowel, AfterReph, AfterConsonant };

struct QirelEntry {
  std::string_view key;
  std::string_view output;
};

// How a conjunct's output is made from the Bangla letters of its members.
enum class ConjunctForm : std::uint8_t {
  Joined,     // every member joined by hasanta: kk ক্ক
  SideBySide, // all but the last joined by hasanta, the last plain: ksh কশ
  Special,    // written out by hand: rz, gnf, dg, ...
};

struct QirelConjunct {
  std::string_view key;
  std::string_view output;
  ConjunctForm form;
};

// The constant group lists, in their table order (the conjuncts as plain entries).
std::span<const QirelEntry> qirel_group_entries(QirelGroupId group);
std::span<const QirelConjunct> qirel_conjuncts();

// One group, sorted by key, answering "the longest key that begins this text".
class QirelGroup {
public:
  QirelGroup() = default;
  explicit QirelGroup(std::span<const QirelEntry> entries);

  // nullptr when no key of the group begins `text` (bytes compared exactly).
  const QirelEntry *longest_prefix(std::string_view text) const;
  std::size_t size() const { return entries_.size(); }

private:
  std::vector<QirelEntry> entries_; // sorted by key
  std::size_t max_key_ = 0;
};

struct QirelTranscriber {
  std::array<QirelGroup, QIREL_GROUP_COUNT> groups;

  const QirelGroup &group(QirelGroupId id) const { return groups[static_cast<std::size_t>(id)]; }
};

// Builds the eleven groups from the constant lists. Cannot fail.
QirelTranscriber build_qirel_transcriber();

// Transcribes the whole text from the start state; the result depends on the
// text alone. Characters that no group matches are copied unchanged.
std::string transcribe_qirel(const QirelTranscriber &transcriber, std::string_view roman);

} // namespace pelkin
