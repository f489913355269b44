#include "hotkey/shortcut.h"

#include <gtest/gtest.h>

namespace tovk::hotkey {
namespace {

using host::Modifier;

TEST(ParseShortcut, ModifiersAndKeysInAnyOrderCaseAndSpacing) {
  const struct {
    std::string_view text;
    std::uint8_t modifiers;
    std::string_view key;
  } cases[] = {
      {"Alt+R", Modifier::alt, "KeyR"},
      {"alt+r", Modifier::alt, "KeyR"},
      {"ALT+R", Modifier::alt, "KeyR"},
      {" Alt + R ", Modifier::alt, "KeyR"},
      {"R+Alt", Modifier::alt, "KeyR"},
      {"Ctrl+Control+K", Modifier::control, "KeyK"},
      {"Win+K", Modifier::super, "KeyK"},
      {"Cmd+K", Modifier::super, "KeyK"},
      {"meta+k", Modifier::super, "KeyK"},
      {"Super+Shift+Alt+Ctrl+0",
       Modifier::super | Modifier::shift | Modifier::alt | Modifier::control, "Digit0"},
      {"F12", 0, "F12"},
      {"f1", 0, "F1"},
      {"R", 0, "KeyR"},
      {"Alt+Space", Modifier::alt, "Space"},
      {"Ctrl+Esc", Modifier::control, "Escape"},
      {"Ctrl+Return", Modifier::control, "Enter"},
      {"Ctrl+PageDown", Modifier::control, "PageDown"},
      {"Alt+`", Modifier::alt, "Backquote"},
      {"Alt+-", Modifier::alt, "Minus"},
      {"Alt+\\", Modifier::alt, "Backslash"},
      {"Alt+'", Modifier::alt, "Quote"},
      {"Alt+/", Modifier::alt, "Slash"},
      {"Alt+lbracket", Modifier::alt, "BracketLeft"},
      {"Alt+\u212A", Modifier::alt, "KeyK"}, // Kelvin sign lower-cases to k
      {"\u00A0Alt\u2003+R", Modifier::alt, "KeyR"},
  };
  for (const auto &c : cases) {
    auto parsed = parse_shortcut(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
  }
}

TEST(ParseShortcut, RejectsEmptyPiecesUnknownNamesAndKeyCounts) {
  for (std::string_view text : {"", "+", "Alt+", "+R", "Alt++R", "Alt", "Alt+Shift", "Alt+R+T",
                                "Alt+Up", "F13", "F0", "F01", "AltGr+X", "Alt+Spacebar", "Alt+ß",
                                "Alt+é", "Alt+Numpad1", "Alt+PrintScreen", "Alt+KeyR"})
    EXPECT_FALSE(parse_shortcut(text)) << text;
}

TEST(BareFunctionKey, OnlyF1ToF12WithoutModifiers) {
  EXPECT_TRUE(is_bare_function_key(*parse_shortcut("F1")));
  EXPECT_TRUE(is_bare_function_key(*parse_shortcut(" f12")));
  EXPECT_FALSE(is_bare_function_key(*parse_shortcut("Alt+F1")));
  EXPECT_FALSE(is_bare_function_key(*parse_shortcut("R")));
}

TEST(ValidateShortcuts, NamesTheFirstInvalidRoleWithItsTextAsGiven) {
  const struct {
    ShortcutSet set;
    std::string error;
  } cases[] = {
      {{"Alt+", "Alt+Space", "F1", "F12"}, "Invalid writing hotkey: Alt+"},
      {{"Alt+R", " Ctrl+ ", "F1", "F12"}, "Invalid Quick Ask hotkey:  Ctrl+ "},
      {{"Alt+R", "Alt+Space", "F13", "nope"}, "Invalid voice hotkey: F13"},
      {{"Alt+R", "Alt+Space", "F1", ""}, "Invalid phonetic hotkey: "},
      {{"Alt+R", "r+alt", "F1", "F12"}, "All shortcuts must be different."},
      {{"Alt+R", "Alt+Space", "F12", "f12"}, "All shortcuts must be different."},
      {{"Win+K", "Alt+Space", "F1", "Super+K"}, "All shortcuts must be different."},
  };
  for (const auto &c : cases) {
    auto result = validate_shortcuts(c.set);
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error(), c.error);
  }
  auto ok = validate_shortcuts({"Alt+R", "Alt+Space", "F1", "F12"});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->of(Role::quick_ask).key, "Space");
}

} // namespace
} // namespace tovk::hotkey
