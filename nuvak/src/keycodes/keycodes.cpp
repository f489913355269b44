#include "nuvak/keycodes.h"

#include <cstdio>
#include <cstdlib>

namespace nuvak {
namespace {

// Codes below 104 by direct index; 0 marks a hole.
constexpr std::array<char, 104> kLow = [] {
  std::array<char, 104> t{};
  for (const EngineKeyCode &k : ENGINE_KEY_CODES)
    if (k.code < t.size())
      t[k.code] = k.character;
  return t;
}();

} // namespace

std::optional<char> find_engine_key_char(std::uint16_t code) {
  if (code < kLow.size()) {
    if (kLow[code] != 0)
      return kLow[code];
    return std::nullopt;
  }
  if (code == 3637)
    return '/';
  if (code >= 0xA096 && code <= 0xA0AF)
    return static_cast<char>('a' + (code - 0xA096));
  if (code >= 0xA0B4 && code <= 0xA0CD)
    return static_cast<char>('A' + (code - 0xA0B4));
  return std::nullopt;
}

char engine_key_to_char(std::uint16_t code) {
  if (auto c = find_engine_key_char(code))
    return *c;
  std::fputs("Got unknown key!\n", stderr);
  std::abort();
}

} // namespace nuvak
