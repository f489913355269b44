#include "mirvuk/word_frequency.h"

#include "base/utf8.h"

namespace mirvuk {

std::optional<std::uint8_t> word_frequency_in(const WordSet &set, std::string_view utf8) {
  WordSet::Node node = set.root();
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto next =
        set.step(node, static_cast<std::uint8_t>(tovk::utf8::decode_next(utf8, pos) & 0xFF));
    if (!next)
      return std::nullopt;
    node = *next;
  }
  // A word has one class, so one class byte follows it; the labels are ascending, so it is
  // the first.
  const WordSet::Transitions t = set.transitions(node);
  if (t.count == 0 || t.labels[0] > MAX_FREQUENCY_CLASS)
    return std::nullopt;
  const auto end = set.target(t, 0);
  if (!end || !set.is_final(*end))
    return std::nullopt;
  return t.labels[0];
}

} // namespace mirvuk
