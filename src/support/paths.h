#pragma once
// Known folders. On Linux the roaming application-data folder is $XDG_DATA_HOME
// (default ~/.local/share) and the local one $XDG_STATE_HOME (default
// ~/.local/state); on Windows they are the known folders RoamingAppData and
// LocalAppData (else %APPDATA% and %LOCALAPPDATA%). Variables are read as UTF-8 and
// only absolute values count. Tests point both elsewhere with
// set_base_dirs_for_tests. Any thread.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovk::paths {

inline constexpr std::string_view APP_IDENTIFIER = "com.tovk.app";

enum class KnownFolder { roaming_app_data, local_app_data };

// The system's own answer, as above, whatever the tests set.
std::expected<std::filesystem::path, std::string> known_folder(KnownFolder folder);

// The base folders (the known folders unless tests set others). Error "Could not find the home folder." when none of the
// sources above gives an absolute path.
std::expected<std::filesystem::path, std::string> roaming_data_dir();
std::expected<std::filesystem::path, std::string> local_data_dir();

// The program's own folders below them: BASE/com.tovk.app (not created here).
std::expected<std::filesystem::path, std::string> app_data_dir();
std::expected<std::filesystem::path, std::string> app_local_data_dir();

// Overrides the two base folders (none: back to the environment).
void set_base_dirs_for_tests(std::optional<std::filesystem::path> roaming,
                             std::optional<std::filesystem::path> local);

} // namespace tovk::paths
