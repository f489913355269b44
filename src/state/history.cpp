#include "state/history.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "base/atomic_file.h"
#include "base/os.h"
#include "base/utf8.h"
#include "state/settings.h"
#include "support/log.h"

namespace tovk {
namespace {

constexpr std::string_view LOG_TARGET = "tovk_lib::state";

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// A new copy each time: an earlier one may hold entries the user still wants.
std::filesystem::path backup_path(const store::Store &store) {
  return files::fresh_aside_path(store.file(), HISTORY_BACKUP_INFIX);
}

// Caller holds the cache lock. Unreadable entries are dropped from the cache (so the
// next write leaves them out), but the raw value is copied aside first.
void load_history_cache(HistoryState &st, store::Store &store) {
  if (st.cache)
    return;
  auto value = store.get(HISTORY_KEY);
  if (!value || value->is_null()) {
    st.cache.emplace();
    return;
  }
  auto read = read_history_value(*value);
  if (read.skipped > 0) {
    const auto bak = backup_path(store);
    if (auto r = files::write_file_atomically(
            bak, value->dump(2, ' ', false, json::Value::error_handler_t::replace),
            files::FileMode::owner_only);
        !r)
      TOVK_LOG_ERROR(LOG_TARGET, "Could not keep the unreadable history aside: {}", r.error());
    else
      TOVK_LOG_WARN(LOG_TARGET,
                    "Skipped {} unreadable history entries; the stored history "
                    "was copied to {}",
                    read.skipped, os::path_to_utf8(bak));
  }
  st.cache = std::move(read.entries);
}

void store_and_save(store::Store &store, const std::vector<TransformResult> &history,
                    std::expected<void, std::string> *result) {
  store.set(HISTORY_KEY, history_to_value(history));
  auto saved = store.save();
  if (result)
    *result = std::move(saved);
  else if (!saved)
    TOVK_LOG_WARN(LOG_TARGET, "Could not save the history: {}", saved.error());
}

} // namespace

HistoryState &history_state() {
  static HistoryState state;
  return state;
}

void reset_history_for_tests() {
  auto &st = history_state();
  std::lock_guard lock(st.mutex);
  st.cache.reset();
  st.session_tokens.store(0);
}

HistoryRead read_history_value(const json::Value &value) {
  HistoryRead read;
  if (!value.is_array()) {
    read.skipped = 1;
    return read;
  }
  read.entries.reserve(value.size());
  for (const auto &e : value) {
    if (auto r = transform_result_from_value(e))
      read.entries.push_back(std::move(*r));
    else
      ++read.skipped;
  }
  return read;
}

json::Value history_to_value(const std::vector<TransformResult> &history) {
  json::Value out = json::Value::array();
  for (const auto &r : history)
    out.push_back(to_json(r));
  return out;
}

void add_history_entry(store::Store &store, TransformResult result) {
  auto &st = history_state();
  std::lock_guard lock(st.mutex);
  load_history_cache(st, store);
  auto &list = *st.cache;
  list.insert(list.begin(), std::move(result));
  if (list.size() > HISTORY_LIMIT)
    list.resize(HISTORY_LIMIT);
  store_and_save(store, list, nullptr);
}

std::expected<std::string, std::string> get_history(std::optional<std::uint32_t> offset,
                                                    std::optional<std::uint32_t> limit) {
  auto store = store::open_store(SETTINGS_STORE);
  if (!store)
    return std::unexpected(std::move(store.error()));
  std::string out = "[";
  // Read in place, and no further than the part asked for: a part of a long history must
  // not cost the whole of it.
  (*store)->read(HISTORY_KEY, [&](const json::Value *value) {
    if (!value || !value->is_array())
      return;
    const std::size_t first = offset.value_or(0);
    std::size_t readable = 0;
    std::size_t written = 0;
    for (const auto &e : *value) {
      if (limit && written >= *limit)
        break;
      auto entry = transform_result_from_value(e);
      if (!entry || readable++ < first)
        continue;
      if (written++)
        out += ',';
      out += write_transform_result_json(*entry);
    }
  });
  out += ']';
  return out;
}

std::expected<std::string, std::string> get_history_summary(std::uint32_t recent) {
  auto store = store::open_store(SETTINGS_STORE);
  if (!store)
    return std::unexpected(std::move(store.error()));
  std::vector<TransformResult> latest;
  std::size_t count = 0;
  std::uint64_t characters = 0;
  // Modes in the order first met, so that the first of equal counts wins.
  std::vector<std::pair<TransformMode, std::size_t>> modes;
  (*store)->read(HISTORY_KEY, [&](const json::Value *value) {
    if (!value || !value->is_array())
      return;
    for (const auto &e : *value) {
      auto entry = transform_result_from_value(e);
      if (!entry)
        continue;
      ++count;
      characters += utf8::count_scalars(entry->output_text);
      auto it =
          std::ranges::find(modes, entry->mode, &std::pair<TransformMode, std::size_t>::first);
      if (it == modes.end())
        modes.emplace_back(entry->mode, 1);
      else
        ++it->second;
      if (latest.size() < recent)
        latest.push_back(std::move(*entry));
    }
  });
  const std::pair<TransformMode, std::size_t> *most = nullptr;
  for (const auto &m : modes)
    if (!most || m.second > most->second)
      most = &m;
  std::string out = "{\"recent\":[";
  for (std::size_t i = 0; i < latest.size(); ++i) {
    if (i)
      out += ',';
    out += write_transform_result_json(latest[i]);
  }
  out += "],\"count\":" + std::to_string(count);
  out += ",\"characters\":" + std::to_string(characters) + ",\"most_used\":";
  if (most)
    write_json_string(out, transform_mode_name(most->first));
  else
    out += "null";
  out += '}';
  return out;
}

std::expected<void, std::string> delete_history_item(std::string_view id) {
  auto store = store::open_store(SETTINGS_STORE);
  if (!store)
    return std::unexpected(std::move(store.error()));
  auto &st = history_state();
  std::lock_guard lock(st.mutex);
  load_history_cache(st, **store);
  std::erase_if(*st.cache, [&](const TransformResult &r) { return r.id == id; });
  std::expected<void, std::string> result;
  store_and_save(**store, *st.cache, &result);
  return result;
}

std::expected<void, std::string> clear_history() {
  auto store = store::open_store(SETTINGS_STORE);
  if (!store)
    return std::unexpected(std::move(store.error()));
  auto &st = history_state();
  std::lock_guard lock(st.mutex);
  st.cache.emplace();
  std::expected<void, std::string> result;
  store_and_save(**store, *st.cache, &result);
  return result;
}

std::uint64_t read_total_tokens_from(const store::Store &store) {
  auto v = store.get(TOTAL_TOKENS_KEY);
  if (!v)
    return 0;
  if (v->is_number_unsigned())
    return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return 0;
}

std::uint64_t read_total_tokens() {
  auto store = store::open_store(SETTINGS_STORE);
  return store ? read_total_tokens_from(**store) : 0;
}

std::expected<void, std::string> report_token_usage(std::uint32_t tokens) {
  if (tokens == 0)
    return {};
  auto store = store::open_store(SETTINGS_STORE);
  if (!store)
    return std::unexpected(std::move(store.error()));
  const auto total = saturating_add(read_total_tokens_from(**store), tokens);
  (*store)->set(TOTAL_TOKENS_KEY, total);
  // These tokens came from answers this run already counted in session_tokens: move
  // them over rather than count them twice.
  auto &session = history_state().session_tokens;
  auto current = session.load();
  while (
      !session.compare_exchange_weak(current, current - std::min<std::uint64_t>(current, tokens)))
    ;
  return (*store)->save();
}

std::uint64_t get_token_usage() {
  return saturating_add(read_total_tokens(), session_tokens());
}

void add_session_tokens(std::uint64_t tokens) {
  auto &session = history_state().session_tokens;
  auto current = session.load();
  while (!session.compare_exchange_weak(current, saturating_add(current, tokens)))
    ;
}

std::uint64_t session_tokens() {
  return history_state().session_tokens.load();
}

} // namespace tovk
