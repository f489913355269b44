#include "hotkey/shortcut.h"

#include <fmt/format.h>

#include "support/text.h"

namespace tovk::hotkey {

namespace {

struct Name {
  std::string_view name;
  std::string_view code;
};

constexpr Name kNamedKeys[] = {
    {"esc", "Escape"},
    {"escape", "Escape"},
    {"tab", "Tab"},
    {"del", "Delete"},
    {"delete", "Delete"},
    {"end", "End"},
    {"home", "Home"},
    {"insert", "Insert"},
    {"pageup", "PageUp"},
    {"pagedown", "PageDown"},
    {"space", "Space"},
    {"enter", "Enter"},
    {"return", "Enter"},
    {"backspace", "Backspace"},
    {"capslock", "CapsLock"},
    {"`", "Backquote"},
    {"backtick", "Backquote"},
    {"backquote", "Backquote"},
    {"-", "Minus"},
    {"minus", "Minus"},
    {"=", "Equal"},
    {"equal", "Equal"},
    {"[", "BracketLeft"},
    {"lbracket", "BracketLeft"},
    {"]", "BracketRight"},
    {"rbracket", "BracketRight"},
    {"\\", "Backslash"},
    {"backslash", "Backslash"},
    {";", "Semicolon"},
    {"semicolon", "Semicolon"},
    {"'", "Quote"},
    {"quote", "Quote"},
    {",", "Comma"},
    {"comma", "Comma"},
    {".", "Period"},
    {"period", "Period"},
    {"/", "Slash"},
    {"slash", "Slash"},
};

struct ModifierName {
  std::string_view name;
  host::Modifier bit;
};

constexpr ModifierName kModifiers[] = {
    {"alt", host::Modifier::alt},         {"ctrl", host::Modifier::control},
    {"control", host::Modifier::control}, {"shift", host::Modifier::shift},
    {"win", host::Modifier::super},       {"cmd", host::Modifier::super},
    {"meta", host::Modifier::super},      {"super", host::Modifier::super},
};

constexpr RoleInfo kRoles[] = {
    {"hotkey", "Alt+R"},
    {"quick_ask_hotkey", "Alt+Space"},
    {"voice_hotkey", "F1"},
    {"phonetic_hotkey", "F12"},
};

constexpr std::string_view kInvalid[] = {"Invalid writing hotkey: {}",
                                         "Invalid Quick Ask hotkey: {}", "Invalid voice hotkey: {}",
                                         "Invalid phonetic hotkey: {}"};

// Lower case by the Unicode rules, as far as it can matter here: only letters whose
// lower case is ASCII can make a name, and the Kelvin sign is the one outside ASCII.
std::string lower(std::string_view piece) {
  std::string out;
  std::size_t pos = 0;
  while (pos < piece.size()) {
    char32_t c = utf8::decode_next(piece, pos);
    if (c >= U'A' && c <= U'Z')
      c += U'a' - U'A';
    else if (c == U'\u212A')
      c = U'k';
    utf8::append(out, c);
  }
  return out;
}

std::optional<std::string> key_code(std::string_view name) {
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
    return fmt::format("Key{}", static_cast<char>(name[0] - 'a' + 'A'));
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return fmt::format("Digit{}", name[0]);
  if ((name.size() == 2 || name.size() == 3) && name[0] == 'f') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9')
        return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (name[1] == '0' || n < 1 || n > 12)
      return std::nullopt;
    return fmt::format("F{}", n);
  }
  for (const Name &k : kNamedKeys)
    if (k.name == name)
      return std::string(k.code);
  return std::nullopt;
}

} // namespace

const std::string &ShortcutSet::text(Role role) const {
  switch (role) {
  case Role::writing:
    return writing;
  case Role::quick_ask:
    return quick_ask;
  case Role::voice:
    return voice;
  case Role::phonetic:
    break;
  }
  return phonetic;
}

const RoleInfo &role_info(Role role) {
  return kRoles[static_cast<int>(role)];
}

std::optional<Shortcut> parse_shortcut(std::string_view text_in) {
  Shortcut out;
  bool has_key = false;
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text_in.find('+', start);
    const std::string_view raw = text_in.substr(
        start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    const std::string piece = lower(text::trim(raw));
    if (piece.empty())
      return std::nullopt;
    bool modifier = false;
    for (const ModifierName &m : kModifiers)
      if (m.name == piece) {
        out.modifiers |= m.bit;
        modifier = true;
        break;
      }
    if (!modifier) {
      auto code = key_code(piece);
      if (!code || has_key)
        return std::nullopt;
      out.key = std::move(*code);
      has_key = true;
    }
    if (plus == std::string_view::npos)
      break;
    start = plus + 1;
  }
  if (!has_key)
    return std::nullopt;
  return out;
}

bool is_bare_function_key(const Shortcut &shortcut) {
  if (shortcut.modifiers != 0 || shortcut.key.size() < 2 || shortcut.key[0] != 'F')
    return false;
  const std::string_view n = std::string_view(shortcut.key).substr(1);
  static constexpr std::string_view kKeys[] = {"1", "2", "3", "4",  "5",  "6",
                                               "7", "8", "9", "10", "11", "12"};
  for (std::string_view k : kKeys)
    if (n == k)
      return true;
  return false;
}

std::expected<ParsedSet, std::string> validate_shortcuts(const ShortcutSet &set) {
  ParsedSet parsed;
  for (Role role : ROLES) {
    auto shortcut = parse_shortcut(set.text(role));
    if (!shortcut)
      return std::unexpected(
          fmt::format(fmt::runtime(kInvalid[static_cast<int>(role)]), set.text(role)));
    parsed.shortcuts[static_cast<int>(role)] = std::move(*shortcut);
  }
  for (std::size_t i = 0; i < parsed.shortcuts.size(); ++i)
    for (std::size_t j = i + 1; j < parsed.shortcuts.size(); ++j)
      if (parsed.shortcuts[i] == parsed.shortcuts[j])
        return std::unexpected(std::string("All shortcuts must be different."));
  return parsed;
}

} // namespace tovk::hotkey
