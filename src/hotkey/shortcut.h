#pragma once
// The user's shortcut texts: the grammar that turns one into a shortcut, and the check of
// the four user shortcuts as one set. Pure; any thread.
#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "host/shortcuts.h"

namespace tovk::hotkey {

// A shortcut: modifier bits and one key named by its W3C code. Equal shortcuts have equal
// modifier sets and keys, however the text ordered them.
using Shortcut = host::Accelerator;

// The four user shortcuts, in the order used everywhere.
enum class Role { writing, quick_ask, voice, phonetic };
inline constexpr std::array<Role, 4> ROLES = {Role::writing, Role::quick_ask, Role::voice,
                                              Role::phonetic};

// The texts as the user or the settings gave them, untrimmed.
struct ShortcutSet {
  std::string writing;
  std::string quick_ask;
  std::string voice;
  std::string phonetic;

  const std::string &text(Role role) const;
  bool operator==(const ShortcutSet &) const = default;
};

// The fixed shortcut that opens the selection overlay; not a setting.
inline constexpr std::string_view VISION_SHORTCUT = "Alt+S";

// The settings keys and defaults of the four roles.
struct RoleInfo {
  std::string_view settings_key;
  std::string_view default_text;
};
const RoleInfo &role_info(Role role);

// Modifiers ("alt", "ctrl"/"control", "shift", "win"/"cmd"/"meta"/"super", anywhere, any
// number of times) and exactly one key joined by "+"; pieces are trimmed of Unicode
// white space and compared without case. None when a piece is empty or unknown, or the
// text names no key or two.
std::optional<Shortcut> parse_shortcut(std::string_view text);

// A key F1 ... F12 without modifiers: not registered with the desktop, the voice role
// serves it through its key hook.
bool is_bare_function_key(const Shortcut &shortcut);

struct ParsedSet {
  std::array<Shortcut, 4> shortcuts; // in role order
  const Shortcut &of(Role role) const { return shortcuts[static_cast<int>(role)]; }
};

// Parses the four in role order ("Invalid writing hotkey: {text}", ... for the first that
// fails) and requires them pairwise different ("All shortcuts must be different.").
std::expected<ParsedSet, std::string> validate_shortcuts(const ShortcutSet &set);

} // namespace tovk::hotkey
