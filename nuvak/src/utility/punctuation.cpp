#include "utility/punctuation.h"

#include <array>

#include "base/utf8.h"

namespace nuvak {
namespace {

constexpr std::array<bool, 128> make_ascii_table() {
  std::array<bool, 128> table{};
  for (char c : PUNCTUATION_ASCII)
    table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 128> kAsciiPunctuation = make_ascii_table();

bool is_ascii_punctuation(unsigned char c) {
  return c < 128 && kAsciiPunctuation[c];
}

// Start of the character that ends at `end` (exclusive), not before `begin`.
std::size_t previous_char_start(std::string_view text, std::size_t begin, std::size_t end) {
  return end - tovk::utf8::last_char(text.substr(begin, end - begin)).size();
}

void replace_all(std::string &text, char from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size()))
    text.replace(pos, 1, to);
}

} // namespace

bool is_punctuation_char(std::string_view character) {
  if (character.size() == 1)
    return is_ascii_punctuation(static_cast<unsigned char>(character[0]));
  return character == BANGLA_FULL_STOP;
}

SplitWord split_punctuation(std::string_view text, bool colon_is_punctuation) {
  std::size_t lead_end = 0;
  while (lead_end < text.size()) {
    if (is_ascii_punctuation(static_cast<unsigned char>(text[lead_end]))) {
      ++lead_end;
    } else if (text.substr(lead_end).starts_with(BANGLA_FULL_STOP)) {
      lead_end += BANGLA_FULL_STOP.size();
    } else {
      break;
    }
  }
  if (lead_end == text.size())
    return {text, text.substr(text.size()), text.substr(text.size())};
  // A word typed key by key mostly ends in a letter: nothing trails it.
  if (const auto last = static_cast<unsigned char>(text.back());
      last < 0x80 && !is_ascii_punctuation(last) && last != '`' && last != ':')
    return {text.substr(0, lead_end), text.substr(lead_end), text.substr(text.size())};

  std::size_t trail_start = text.size();
  bool skipped = false;
  for (std::size_t end = text.size(); end > lead_end;) {
    const std::size_t start = previous_char_start(text, lead_end, end);
    const std::string_view c = text.substr(start, end - start);
    if (c == "`" && !skipped) {
      skipped = true;
    } else if (is_punctuation_char(c) || (c == ":" && (skipped || colon_is_punctuation))) {
      trail_start = start;
      skipped = false;
    } else {
      break;
    }
    end = start;
  }
  return {text.substr(0, lead_end), text.substr(lead_end, trail_start - lead_end),
          text.substr(trail_start)};
}

void curl_quotes(std::string &leading, std::string_view middle, std::string &trailing) {
  if (middle.empty() || (leading.empty() && trailing.empty()))
    return;
  replace_all(leading, '"', "\u201C");
  replace_all(leading, '\'', "\u2018");
  replace_all(trailing, '"', "\u201D");
  replace_all(trailing, '\'', "\u2019");
}

} // namespace nuvak
