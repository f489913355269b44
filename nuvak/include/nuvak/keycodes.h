#pragma once
// Engine key codes: each 16-bit code stands for one ASCII character; several
// codes share one (the keypad's digits and signs repeat the main keyboard's).
#include <array>
#include <cstdint>
#include <optional>

namespace nuvak {

struct EngineKeyCode {
  std::uint16_t code;
  char character;
};

namespace detail {
constexpr std::array<EngineKeyCode, 109> make_engine_key_codes() {
  std::array<EngineKeyCode, 109> t{};
  std::size_t n = 0;
  auto add = [&](std::uint16_t code, char c) { t[n++] = {code, c}; };
  add(1, '~');
  for (std::uint16_t i = 0; i < 9; ++i)
    add(2 + i, static_cast<char>('1' + i));
  add(11, '0');
  add(12, '-');
  add(13, '=');
  add(26, '[');
  add(27, ']');
  add(39, ';');
  add(40, '\'');
  add(41, '`');
  add(43, '\\');
  add(51, ',');
  add(52, '.');
  add(53, '/');
  add(55, '*');
  const char shifted[] = "!@#$%^&*()";
  for (std::uint16_t i = 0; i < 10; ++i)
    add(59 + i, shifted[i]);
  add(71, '7');
  add(72, '8');
  add(73, '9');
  add(74, '-');
  add(75, '4');
  add(76, '5');
  add(77, '6');
  add(78, '+');
  add(79, '1');
  add(80, '2');
  add(81, '3');
  add(82, '0');
  add(83, '.');
  add(87, '_');
  add(88, '+');
  add(91, '{');
  add(92, '}');
  add(93, '|');
  add(99, ':');
  add(100, '"');
  add(101, '<');
  add(102, '>');
  add(103, '?');
  add(3637, '/');
  for (std::uint16_t i = 0; i < 26; ++i)
    add(0xA096 + i, static_cast<char>('a' + i));
  for (std::uint16_t i = 0; i < 26; ++i)
    add(0xA0B4 + i, static_cast<char>('A' + i));
  return t;
}
} // namespace detail

inline constexpr std::array<EngineKeyCode, 109> ENGINE_KEY_CODES = detail::make_engine_key_codes();

// The character of a code; nullopt for a code outside the table.
std::optional<char> find_engine_key_char(std::uint16_t code);

// The character of a key that a method was given. A code outside the table is the
// caller's broken precondition: it is logged and refused (nullopt), and the method leaves
// its input unchanged. Debug builds also stop the process with "Got unknown key!", to catch
// that caller, unless the check is switched off (tests of the refusal do). Any thread.
std::optional<char> accept_engine_key(std::uint16_t code);
void set_unknown_key_check(bool enabled);

} // namespace nuvak
