#include "support/store.h"

#include <map>

#include <fmt/format.h>

#include "base/os.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/paths.h"

namespace tovk::store {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Store>, std::less<>> stores;
  rt::Clock *clock = nullptr;
};

Registry &registry() {
  static Registry r;
  return r;
}

bool name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Windows opens a device for these, whatever the extension ("nul.json", "COM1.txt").
bool device_name(std::string_view lowered) {
  const std::string_view stem = lowered.substr(0, lowered.find('.'));
  for (std::string_view device : {"con", "prn", "aux", "nul"})
    if (stem == device)
      return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

} // namespace

std::expected<std::string, std::string> store_name(std::string_view name) {
  const auto invalid = [&] { return std::unexpected(fmt::format("Invalid store name: {}", name)); };
  // A leading dot is "..", or the name of a save's temporary; Windows drops a trailing one.
  if (name.empty() || name.front() == '.' || name.back() == '.')
    return invalid();
  std::string lowered;
  lowered.reserve(name.size());
  for (const char c : name) {
    if (!name_character(c))
      return invalid();
    lowered.push_back(ascii_lower(c));
  }
  if (device_name(lowered))
    return invalid();
  return lowered;
}

Store::Store(std::string name, std::filesystem::path file, Value content, rt::Clock &clock)
    : name_(std::move(name)), file_(std::move(file)), clock_(clock), content_(std::move(content)) {}

Store::~Store() = default;

std::optional<Value> Store::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = content_.find(key);
  if (it == content_.end())
    return std::nullopt;
  return *it;
}

bool Store::has(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return content_.contains(key);
}

std::vector<std::string> Store::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(content_.size());
  for (const auto &[k, _] : content_.items())
    out.push_back(k);
  return out;
}

Value Store::content() const {
  std::lock_guard lock(mutex_);
  return content_;
}

void Store::set(std::string_view key, Value value) {
  std::lock_guard lock(mutex_);
  content_[std::string(key)] = std::move(value);
  ++revision_;
  schedule_save_locked();
}

bool Store::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  auto it = content_.find(key);
  if (it == content_.end())
    return false;
  content_.erase(it);
  ++revision_;
  schedule_save_locked();
  return true;
}

void Store::clear() {
  std::lock_guard lock(mutex_);
  content_ = Value::object();
  ++revision_;
  schedule_save_locked();
}

void Store::schedule_save_locked() {
  // Replacing the handle cancels the previous timer: the save follows the last change.
  pending_ = clock_.run_after(SAVE_DELAY, [weak = weak_from_this()] {
    if (auto self = weak.lock())
      self->delayed_save();
  });
}

void Store::delayed_save() {
  if (!has_unsaved_changes())
    return;
  if (auto r = save(); !r)
    TOVK_LOG_WARN("tovk_lib", "Could not save {}: {}", name_, r.error());
}

std::expected<void, std::string> Store::save() {
  std::lock_guard save_lock(save_mutex_);
  std::string text;
  std::uint64_t revision;
  files::FileMode mode;
  {
    std::lock_guard lock(mutex_);
    pending_.cancel();
    // Texts set by callers are expected to be UTF-8; a stray bad byte must not stop the save.
    text = content_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    revision = revision_;
    mode = mode_;
  }
  text += '\n';
  if (auto r = files::write_file_atomically(file_, text, mode); !r)
    return r;
  std::lock_guard lock(mutex_);
  if (revision > saved_revision_)
    saved_revision_ = revision;
  return {};
}

bool Store::has_unsaved_changes() const {
  std::lock_guard lock(mutex_);
  return revision_ != saved_revision_;
}

void Store::set_file_mode(files::FileMode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

std::expected<std::shared_ptr<Store>, std::string> open_store(std::string_view requested) {
  auto key = store_name(requested);
  if (!key)
    return std::unexpected(std::move(key.error()));
  const std::string &name = *key;
  auto &reg = registry();
  // Held while loading, so two first openers never load two instances.
  std::lock_guard lock(reg.mutex);
  if (auto it = reg.stores.find(name); it != reg.stores.end())
    return it->second;

  auto dir = paths::app_data_dir();
  if (!dir)
    return std::unexpected(dir.error());
  const auto file = *dir / os::path_from_utf8(name);
  // Left by a save that was killed half-way; nothing else writes this store yet.
  if (const std::size_t stale = files::remove_stale_temporaries(file))
    TOVK_LOG_INFO("tovk_lib", "Removed {} unfinished copies of {}", stale, name);
  auto data = files::read_file_if_exists(file);
  if (!data)
    return std::unexpected(data.error());

  Value content = Value::object();
  if (*data) {
    auto parsed = json::parse_json_text(**data, json::DuplicateKeys::keep_last);
    std::string problem;
    if (!parsed)
      problem = parsed.error();
    else if (!parsed->is_object())
      problem = "the file does not hold a JSON object";
    if (problem.empty()) {
      content = std::move(*parsed);
    } else {
      // Never overwrite what we cannot read: keep it beside the new file, owner-only as
      // the store's own file (a hand-made copy may be world-readable and hold the key).
      auto bak = files::move_aside_to_bak(file, files::FileMode::owner_only);
      if (!bak)
        return std::unexpected(bak.error());
      TOVK_LOG_WARN("tovk_lib", "Could not read {} ({}); moved it to {} and started empty", name,
                    problem, os::path_to_utf8(*bak));
    }
  }
  auto store = std::make_shared<Store>(name, file, std::move(content),
                                       reg.clock ? *reg.clock : rt::real_clock());
  reg.stores.emplace(name, store);
  return store;
}

std::expected<void, std::string> flush_all_stores() {
  std::vector<std::shared_ptr<Store>> stores;
  {
    auto &reg = registry();
    std::lock_guard lock(reg.mutex);
    for (const auto &[_, s] : reg.stores)
      stores.push_back(s);
  }
  std::expected<void, std::string> first;
  for (const auto &s : stores) {
    if (!s->has_unsaved_changes())
      continue;
    if (auto r = s->save(); !r) {
      TOVK_LOG_WARN("tovk_lib", "Could not save {}: {}", s->name(), r.error());
      if (first)
        first = std::unexpected(r.error());
    }
  }
  return first;
}

void reset_stores_for_tests(rt::Clock *clock) {
  auto &reg = registry();
  std::lock_guard lock(reg.mutex);
  reg.stores.clear();
  reg.clock = clock;
}

} // namespace tovk::store
