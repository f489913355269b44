#pragma once
// The input source the user had before typing took the input method framework's: given
// back when typing goes off and when the program ends, and at the next start after a crash.
// It is kept in a small file while typing holds the framework, so that a program that was
// killed still finds it. Not thread-safe: one owner (the engine's thread).
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/atomic_file.h"

namespace tovk::host {

class UserInputSource {
public:
  // `ours`: the program's own source. `file`: where the user's is kept (none: only in memory).
  UserInputSource(std::string ours, std::optional<std::filesystem::path> file)
      : ours_(std::move(ours)), file_(std::move(file)) {
    if (!file_)
      return;
    if (auto saved = files::read_file_if_exists(*file_); saved && *saved)
      saved_ = trimmed(**saved);
  }

  // The framework reports `name` as its source (a change, or its answer when asked; "" for
  // none).
  void seen(std::string_view name) {
    if (!name.empty() && name != ours_)
      user_ = std::string(name);
  }

  // Typing takes the framework's source: the user's stays on disk until it is given back.
  // A run that has not seen one keeps what an earlier run left.
  void taking() {
    if (file_ && !user_.empty() && user_ != saved_ &&
        files::write_file_atomically(*file_, user_ + "\n"))
      saved_ = user_;
  }

  // What to select when giving the source back: the user's, else what an earlier run kept,
  // else the first of the framework's `available` sources that is not ours, else the US
  // layout, so that the framework is never left without a source.
  std::string to_give_back(std::span<const std::string> available) const {
    if (!user_.empty())
      return user_;
    if (!saved_.empty())
      return saved_;
    for (const auto &name : available)
      if (!name.empty() && name != ours_)
        return name;
    return "xkb:us::eng";
  }

  // The user has a source of their own again: nothing is left to give back.
  void given_back() {
    if (file_ && !saved_.empty())
      std::filesystem::remove(*file_, ignored_);
    saved_.clear();
  }

  // A source is kept on disk for giving back: taken by this run, or by an earlier one that
  // ended without giving it back.
  bool keeps_one() const { return !saved_.empty(); }

  bool is_ours(std::string_view name) const { return name == ours_; }

private:
  static std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
      text.remove_suffix(1);
    return std::string(text);
  }

  std::string ours_;
  std::optional<std::filesystem::path> file_;
  std::string user_;  // seen in this run
  std::string saved_; // on disk: taken by this run or left by an earlier one
  std::error_code ignored_;
};

} // namespace tovk::host
