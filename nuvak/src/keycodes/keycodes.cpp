#include "nuvak/keycodes.h"

#include <atomic>

#include "utility/log.h"

namespace nuvak {
namespace {

std::atomic<bool> g_unknown_key_check{true};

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

std::optional<char> accept_engine_key(std::uint16_t code) {
  if (auto c = find_engine_key_char(code))
    return c;
  log_message(LogLevel::Warn, "input method: a key code outside the key table was refused");
#ifndef NDEBUG
  if (g_unknown_key_check.load())
    fatal_error("Got unknown key!");
#endif
  return std::nullopt;
}

void set_unknown_key_check(bool enabled) {
  g_unknown_key_check.store(enabled);
}

} // namespace nuvak
