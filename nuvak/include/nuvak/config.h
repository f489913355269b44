#pragma once
// The engine's settings. An engine copies them when it is built; later changes
// to the caller's record do not reach it.
#include <filesystem>
#include <string>
#include <string_view>

namespace nuvak {

inline constexpr std::string_view LAYOUT_VELTO_PHONETIC = "velto_phonetic";
inline constexpr std::string_view LAYOUT_QIREL = "qirel";

// Folder of the user files from the environment: "XDG_DATA_HOME", then "HOME",
// then "LOCALAPPDATA"; values that are not valid UTF-8 count as unset. The
// texts are appended as they stand; nothing is created or checked. Empty when
// none of the three is usable (callers set their own folder anyway).
std::filesystem::path default_engine_user_dir();

struct EngineConfig {
  // "velto_phonetic", "qirel", or otherwise the path of a fixed-layout file.
  std::string layout;
  std::filesystem::path user_dir = default_engine_user_dir();
  bool include_typed_text = false;
  bool phonetic_suggestions = false;
  bool fixed_suggestions = false;
  // The six fixed-layout switches.
  bool lone_kar_as_vowel = false;
  bool chandrabindu_after_kar = false;
  bool zwnj_before_u_kar = false;
  bool reph_after_consonant = false;
  bool numpad_keys = false;
  bool kar_before_consonant = false;
  bool ansi_output = false;
  bool smart_quotes = true;
};

// Accepts "qirel" and "velto_phonetic" exactly; any other value only when the
// path it names exists (its metadata can be read); the file is not read here.
// False leaves the configuration unchanged.
bool set_engine_layout(EngineConfig &config, std::string_view value);

// Accepts a path whose metadata can be read; nothing is created. False leaves
// the configuration unchanged.
bool set_engine_user_dir(EngineConfig &config, std::string_view path);

} // namespace nuvak
