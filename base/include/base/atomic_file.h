#pragma once
// File writes that never leave a half-written file behind, and the reads and moves that go
// with them. Any thread; two writers of the same path must be serialised by their owner.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tovk::files {

enum class FileMode {
  normal,     // 0644 before the umask
  owner_only, // 0600: files that may hold a secret
};

enum class Folders {
  create,     // missing parent folders are made
  must_exist, // a missing folder is an error
};

// Paths in the texts below are UTF-8. Files are always read and written as bytes.

// Writes `bytes` to a temporary file in the same folder, flushes it to disk, then renames
// it over `path` (and syncs the folder). On failure `path` is untouched, the temporary
// removed, and the error reads "Could not write {path}: {reason}".
std::expected<void, std::string> write_file_atomically(const std::filesystem::path &path,
                                                       std::string_view bytes,
                                                       FileMode mode = FileMode::normal,
                                                       Folders folders = Folders::create);

// Whole file, byte for byte; none when it does not exist; "Could not read {path}: {reason}".
std::expected<std::optional<std::string>, std::string>
read_file_if_exists(const std::filesystem::path &path);

// The same with the system's reason as the error.
std::expected<std::optional<std::string>, std::error_code>
read_file_bytes(const std::filesystem::path &path);

// Moves the file `from` to `to`, replacing any file there, and makes the move durable
// where the system allows. The error is the system's reason.
std::expected<void, std::error_code> replace_file(const std::filesystem::path &from,
                                                  const std::filesystem::path &to);

// Renames `path` to "{path}.{UTC time}.bak" ("settings.json.20261214T200501Z.bak", with
// "-2", "-3", ... before ".bak" when that name is taken), so no earlier copy is ever
// replaced, and returns the new path; "Could not move {path} aside: {reason}". With
// `owner_only` the copy is made readable by its owner only before it takes its new name, so
// a file that may hold a secret never lies aside readable by others, whatever its old mode.
std::expected<std::filesystem::path, std::string>
move_aside_to_bak(const std::filesystem::path &path, FileMode mode = FileMode::normal);

// A name beside `path` for a copy set aside now, as move_aside_to_bak picks it, that no
// file holds yet: "{path}{infix}.{UTC time}.bak".
std::filesystem::path fresh_aside_path(const std::filesystem::path &path, std::string_view infix);

// Removes the temporary files that write_file_atomically leaves behind when the process
// is killed mid-write (".{name}.{process id}.{n}.tmp" beside `path`, nothing else). Only for a
// file that nobody is writing now. Gives how many were removed; failures are skipped.
std::size_t remove_stale_temporaries(const std::filesystem::path &path);

} // namespace tovk::files
