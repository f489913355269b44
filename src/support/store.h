#pragma once
// The key-value JSON store: one file per name under the program's data folder
// ($XDG_DATA_HOME/com.tovk.app/NAME). Every opener of a name shares one instance,
// so a write is seen at once by all users.
//
// Values are nlohmann::json, whose objects keep their members sorted by key in
// byte order: the file's members (and those of nested objects such as the history
// entries) are written in that order, whatever order the file had. Nothing reads
// member order.
//
// A change schedules a save SAVE_DELAY after the last change (on the runtime's
// clock); save() writes at once; flush_all_stores() writes every store with unsaved
// changes (at exit). Files are written atomically and readable by their owner only (they
// hold the user's texts and perhaps the API key), from the first write of every run. A
// file that does not parse is moved aside to NAME.{time}.bak (logged; earlier copies are
// kept) and the store starts empty; unfinished copies of a killed save are removed when
// the store opens. Only I/O failures are errors. All members are thread-safe.
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "support/runtime.h"

namespace tovk::store {

using Value = nlohmann::json;

inline constexpr std::chrono::milliseconds SAVE_DELAY{100};

class Store : public std::enable_shared_from_this<Store> {
public:
  Store(std::string name, std::filesystem::path file, Value content, rt::Clock &clock);
  ~Store();
  Store(const Store &) = delete;
  Store &operator=(const Store &) = delete;

  const std::string &name() const { return name_; } // store_name's form
  const std::filesystem::path &file() const { return file_; }

  // The key's value (a copy), or none when absent.
  std::optional<Value> get(std::string_view key) const;
  // Calls `read` with the key's value (null when absent) under the store's lock, without
  // copying it: for reading part of a large value. `read` must not call the store.
  template <class Read> decltype(auto) read(std::string_view key, Read &&read) const {
    std::lock_guard lock(mutex_);
    const auto it = content_.find(key);
    return std::forward<Read>(read)(it == content_.end() ? nullptr : &*it);
  }
  bool has(std::string_view key) const;
  std::vector<std::string> keys() const; // byte order
  Value content() const;                 // the whole store as one object

  // Replace or add the key's value in memory and schedule a delayed save.
  void set(std::string_view key, Value value);
  // Removes the key (and schedules a save); false when it was absent.
  bool remove(std::string_view key);
  void clear();

  // Writes the whole content now (and cancels a pending delayed save). Error:
  // "Could not write {path}: {reason}".
  std::expected<void, std::string> save();
  // Whether a change is not saved yet.
  bool has_unsaved_changes() const;

  // How the file is written from now on (owner-only unless told otherwise).
  void set_file_mode(files::FileMode mode);

private:
  void schedule_save_locked();
  void delayed_save();

  const std::string name_;
  const std::filesystem::path file_;
  rt::Clock &clock_;
  mutable std::mutex mutex_; // content_, revisions, mode_, pending_
  std::mutex save_mutex_;    // one writer of the file at a time
  Value content_;
  std::uint64_t revision_ = 0;
  std::uint64_t saved_revision_ = 0;
  files::FileMode mode_ = files::FileMode::owner_only;
  rt::TimerHandle pending_;
};

// The form in which a store's name is compared and its file named: ASCII letters in lower
// case, since Windows' file names ignore case. Only a plain file name of letters, digits,
// dots, dashes and underscores (such as "settings.json") is one, on every platform: not
// starting or ending with a dot, nor a Windows device name ("nul", "COM1.json"); anything
// else is refused with "Invalid store name: {name}", so no name reaches outside the data
// folder, another file's stream or a device. Any thread.
std::expected<std::string, std::string> store_name(std::string_view name);

// The one instance of the store NAME (store_name's form: "Settings.json" is
// "settings.json"), loading its file on first open. Errors: store_name's; the data
// folder's error; "Could not read {path}: {reason}"; "Could not move {path} aside:
// {reason}".
std::expected<std::shared_ptr<Store>, std::string> open_store(std::string_view name);

// Saves every open store with unsaved changes; the first error is returned, the
// others are logged. Called at exit.
std::expected<void, std::string> flush_all_stores();

// Tests: forget every open store (without saving) and use `clock` for the delayed
// saves of stores opened from now on (nullptr: the real clock).
void reset_stores_for_tests(rt::Clock *clock = nullptr);

} // namespace tovk::store
