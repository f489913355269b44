#pragma once
// The transform history (newest first, at most 200 after an addition) and the token
// counters, both kept in "settings.json" beside the settings keys. Every change saves
// the store at once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/records.h"
#include "support/json_read.h"
#include "support/store.h"

namespace tovk {

inline constexpr std::size_t HISTORY_LIMIT = 200;
inline constexpr std::string_view HISTORY_KEY = "history";
inline constexpr std::string_view TOTAL_TOKENS_KEY = "total_tokens_used";
// Beside the store's file, "settings.json.history.{time}.bak": the raw stored history,
// written before unreadable entries are dropped from it. Earlier copies are kept.
inline constexpr std::string_view HISTORY_BACKUP_INFIX = ".history";

// Process-wide history state. `cache` is none until first loaded; the mutex is held
// across a whole read-change-write-save. `session_tokens` counts the
// tokens of this run's AI answers that the interface has not reported yet.
struct HistoryState {
  std::mutex mutex;
  std::optional<std::vector<TransformResult>> cache;
  std::atomic<std::uint64_t> session_tokens{0};
};
HistoryState &history_state();
// Tests: cache back to not loaded, session counter 0.
void reset_history_for_tests();

// The stored value read entry by entry: unreadable entries are skipped and counted
// (a value that is not an array counts as one unreadable whole). Pure.
struct HistoryRead {
  std::vector<TransformResult> entries;
  std::size_t skipped = 0;
};
HistoryRead read_history_value(const json::Value &value);

// A JSON array of the entries' value forms (objects sorted by key). Pure.
json::Value history_to_value(const std::vector<TransformResult> &history);

// Adds `result` at the front, keeps the newest 200, stores and saves at once (a failed
// save is logged; the value goes to the file with a later save). Never fails. Any
// thread.
void add_history_entry(store::Store &store, TransformResult result);

// Commands (inline, on the thread that delivers the request).
// get_history: the stored history as a JSON array text (declaration-order members),
// unreadable entries left out; the store's error text. Reads the store, not the cache.
// With `offset` and `limit`, only that many entries from that place on (none past the
// end), so that a long history can be read in parts small enough for the page to decode
// between frames.
std::expected<std::string, std::string> get_history(std::optional<std::uint32_t> offset = {},
                                                    std::optional<std::uint32_t> limit = {});
// get_history_summary: what the dashboard's home shows of the stored history, without the
// whole of it: {"recent": its first `recent` entries, "count": how many entries there are,
// "characters": the code points of all their results, "most_used": the mode of the most
// entries, among equals the one met first (newest first), null when there are none}.
// Unreadable entries are left out, as get_history does; the store's error text.
std::expected<std::string, std::string> get_history_summary(std::uint32_t recent);
// delete_history_item: removes every entry with this id (exact); the store's or the
// save's error text.
std::expected<void, std::string> delete_history_item(std::string_view id);
// clear_history: an empty history, stored and saved.
std::expected<void, std::string> clear_history();
// report_token_usage: adds `tokens` to the stored total (saturating) and saves; the
// same number of this run's tokens is taken off session_tokens, which already holds
// them, so get_token_usage counts each answer once. 0 does nothing.
std::expected<void, std::string> report_token_usage(std::uint32_t tokens);
// get_token_usage: the stored total plus session_tokens (saturating). Never fails.
std::uint64_t get_token_usage();

// The stored total: a JSON integer 0..2^64-1, else 0 (also when the store cannot be
// opened).
std::uint64_t read_total_tokens();
std::uint64_t read_total_tokens_from(const store::Store &store);

// Adds the tokens of one AI answer to session_tokens (saturating). Any thread.
void add_session_tokens(std::uint64_t tokens);
std::uint64_t session_tokens();

} // namespace tovk
