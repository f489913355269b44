#pragma once
// Velto Phonetic transcriber: Roman text to Bangla by longest-pattern rules whose outputs may
// depend on the characters just before and after the pattern.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelkin {

enum class CharClass : std::uint8_t {
  Vowel,     // A E I O U a e i o u
  Consonant, // every other ASCII letter
  NonLetter, // anything that is not an ASCII letter, non-ASCII included
  Digit,     // 0 to 9
};

enum class Side : std::uint8_t { PrecededBy, FollowedBy, NotPrecededBy, NotFollowedBy };

// Tests one neighbour of a pattern: either a character class or one ASCII character.
struct ContextCondition {
  Side side;
  bool is_class;
  CharClass char_class; // when is_class
  char character;       // when !is_class
};

struct ContextualOutput {
  std::span<const ContextCondition> conditions; // all must hold
  std::string_view output;
};

struct TranscriptionPattern {
  std::string_view roman;
  std::span<const ContextualOutput> alternatives; // first whose conditions hold wins
  std::string_view output;                        // default; may be empty
};

inline constexpr std::size_t VELTO_PATTERN_COUNT = 286;
extern const std::array<TranscriptionPattern, VELTO_PATTERN_COUNT> VELTO_PATTERNS;

// The rule table indexed for longest-prefix lookup. Built once, immutable afterwards, so one
// instance may be read from several threads.
class VeltoTranscriber {
public:
  VeltoTranscriber(); // over VELTO_PATTERNS
  explicit VeltoTranscriber(std::span<const TranscriptionPattern> patterns);

  // The rule whose pattern is the longest prefix of `rest` (compared as given, no case folding);
  // nullptr when none is.
  const TranscriptionPattern *longest_pattern_prefix(std::string_view rest) const;

  // Transcribes `text` into `out`, replacing its content. Never fails: characters that start no
  // pattern are copied unchanged. Allocates only when `out` must grow.
  void transcribe(std::string_view text, std::string &out) const;

private:
  struct Node {
    std::int16_t rule = -1;       // index into patterns_, or -1
    std::uint16_t first_edge = 0; // into edges_, sorted by byte
    std::uint16_t edge_count = 0;
  };
  struct Edge {
    char byte;
    std::uint16_t node;
  };

  const TranscriptionPattern *match(std::string_view rest, bool fold, std::size_t &length) const;

  std::span<const TranscriptionPattern> patterns_;
  std::vector<Node> nodes_;               // trie over pattern bytes; node 0 is the root
  std::array<std::uint16_t, 256> root_{}; // first byte -> its node; 0 when no pattern starts so
  std::vector<Edge> edges_;
};

void transcribe_velto(const VeltoTranscriber &transcriber, std::string_view text, std::string &out);
std::string transcribe_velto(const VeltoTranscriber &transcriber, std::string_view text);

// The case folding the transcriber applies first: capitals other than D G I J N O R S T U Y Z
// become small letters; every other byte is kept.
char fold_velto_case(char c);

} // namespace pelkin
