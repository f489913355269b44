#include "nuvak/keycodes.h"

#include <gtest/gtest.h>

#include <set>

namespace nuvak {
namespace {

TEST(EngineKeyCodes, TableIsCompleteAndUnique) {
  EXPECT_EQ(ENGINE_KEY_CODES.size(), 109u);
  std::set<std::uint16_t> codes;
  std::set<char> characters;
  for (const EngineKeyCode &k : ENGINE_KEY_CODES) {
    EXPECT_TRUE(codes.insert(k.code).second) << k.code;
    characters.insert(k.character);
    EXPECT_EQ(accept_engine_key(k.code), k.character) << k.code;
  }
  // Every printable ASCII character but the space has a code.
  EXPECT_EQ(characters.size(), 94u);
}

TEST(EngineKeyCodes, Examples) {
  const std::pair<std::uint16_t, char> kCases[] = {
      {0xA096, 'a'}, {0xA0AF, 'z'}, {0xA0B4, 'A'}, {0xA0CD, 'Z'}, {66, '*'}, {55, '*'},
      {3637, '/'},   {53, '/'},     {41, '`'},     {2, '1'},      {79, '1'}, {11, '0'},
      {100, '"'},    {93, '|'},     {43, '\\'},    {12, '-'},     {74, '-'},
  };
  for (auto [code, c] : kCases)
    EXPECT_EQ(accept_engine_key(code), c) << code;
}

TEST(EngineKeyCodes, CodesOutsideTheTable) {
  for (std::uint16_t code : {0, 14, 54, 104, 0xA095, 0xA0B0, 0xA0B3, 0xA0CE, 0xFFFF})
    EXPECT_EQ(find_engine_key_char(code), std::nullopt) << code;
  set_unknown_key_check(false);
  EXPECT_EQ(accept_engine_key(14), std::nullopt);
  set_unknown_key_check(true);
#ifndef NDEBUG
  EXPECT_DEATH(accept_engine_key(14), "Got unknown key!");
#endif
}

} // namespace
} // namespace nuvak
