#pragma once
// Cutting a typed word into surrounding punctuation and the word itself, and curling the
// straight quotes of the surrounding parts. Pure functions; any thread.
#include <string>
#include <string_view>

namespace nuvak {

// The ASCII characters that count as punctuation for the split; the Bangla full stop "।" is
// the one further member. Colon, backtick, dollar, circumflex and backslash are not members.
inline constexpr std::string_view PUNCTUATION_ASCII = "-]~!@#%&*()_=+[{}';<>/?|.,\"";
inline constexpr std::string_view BANGLA_FULL_STOP = "\u0964";

// One UTF-8 encoded character (as a view) is punctuation for the split.
bool is_punctuation_char(std::string_view character);

// Three consecutive views of the split text; leading + middle + trailing == the text.
struct SplitWord {
  std::string_view leading;
  std::string_view middle;
  std::string_view trailing;
};

// `leading` is the longest run of punctuation at the start. `trailing` is found from the end:
// punctuation joins it; a colon joins it when `colon_is_punctuation` or when it stands right
// before a trailing backtick; a single backtick is passed over and joins only if punctuation
// stands before it. Malformed UTF-8 is never split inside a byte sequence it can recognise.
SplitWord split_punctuation(std::string_view text, bool colon_is_punctuation);

// Curls straight quotes in the surrounding parts (opening forms in `leading`, closing forms in
// `trailing`); nothing changes when `middle` is empty, so all-punctuation input stays as typed.
void curl_quotes(std::string &leading, std::string_view middle, std::string &trailing);

} // namespace nuvak
