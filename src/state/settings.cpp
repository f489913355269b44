#include "state/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <tuple>
#include <type_traits>

#include "state/records.h"
#include "support/log.h"
#include "support/text.h"

namespace tovk {
namespace {

constexpr std::string_view LOG_TARGET = "tovk_lib::state";

// The secret store and what we learnt from it. `mutex` is never held while the secret
// service is asked (a call may wait on it for seconds, and the settings screen's status is
// read on the loop thread); `busy` marks the one lookup, move or store under way, and the
// callers that need its outcome wait for `settled`. So a key is moved out of the file once.
struct SettingsState {
  std::mutex mutex;
  std::condition_variable settled;
  std::shared_ptr<host::SecretStore> secrets;
  KeyLookupRunner run_lookup;            // none: in place
  std::optional<std::string> cached_key; // last key read from or written to `secrets`
  // What the last read of `secrets` found; `locked` and `unreadable` leave the key hidden.
  ApiKeyState key_state = ApiKeyState::readable;
  bool warned_plaintext = false;
  bool busy = false;
  std::optional<bool> service; // whether a secret service answers, once asked
  bool move_failed = false;    // this run keeps the file's key where it is
  bool gave_up = false;        // the service ran past its bound: not asked again this run
  std::mutex listener_mutex;   // held while the listener runs, so it can be taken away
  std::function<void(const AppSettings &)> on_key_settled;
};

SettingsState &settings_state() {
  static SettingsState state;
  return state;
}

std::string string_or(const store::Store &store, std::string_view key, std::string fallback) {
  auto v = store.get(key);
  if (v && v->is_string())
    return v->get<std::string>();
  return fallback;
}

// The file keeps the key: make sure only its owner can read it, now and after
// every later write, and say so once.
void keep_key_in_file_locked(SettingsState &st, store::Store &store, bool has_key) {
  store.set_file_mode(files::FileMode::owner_only);
  if (!has_key)
    return;
  std::error_code ec;
  if (std::filesystem::exists(store.file(), ec))
    std::filesystem::permissions(
        store.file(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, ec);
  if (!st.warned_plaintext) {
    st.warned_plaintext = true;
    TOVK_LOG_WARN(LOG_TARGET,
                  "No secret service is available; the API key is kept in {}, "
                  "readable only by its owner.",
                  store.name());
  }
}

void note_gave_up_locked(SettingsState &st, const std::string &error, std::string_view what) {
  if (error != host::SECRET_NO_ANSWER || st.gave_up)
    return;
  st.gave_up = true;
  st.warned_plaintext = true; // said here
  TOVK_LOG_WARN(LOG_TARGET,
                "The secret service did not {} in time (a keyring prompt nobody answered?); "
                "until the next start the API key stays where it was, and a key saved goes to "
                "{}, readable only by its owner.",
                what, SETTINGS_STORE);
}

// Whether the key needs the secret service now: a key in the file to move there (once a
// run), or no key known yet. Never once the service gave up or is known to be absent.
bool needs_service_locked(const SettingsState &st, const std::string &in_file) {
  if (!st.secrets || st.gave_up || st.service == false)
    return false;
  return in_file.empty() ? !st.cached_key.has_value() : !st.move_failed;
}

struct KnownKey {
  std::string key;
  bool hidden = false; // "" for a key that may exist: not read yet, or the read failed
};

// The key as known now, without asking anyone: the file's, else the one last read from the
// secret store, else hidden.
KnownKey known_key_locked(SettingsState &st, store::Store &store) {
  std::string in_file = string_or(store, "groq_api_key", "");
  const bool file_keeps_key = !st.secrets || st.service == false || st.move_failed || st.gave_up;
  if (!in_file.empty() || !st.secrets || st.service == false) {
    if (file_keeps_key)
      keep_key_in_file_locked(st, store, !in_file.empty());
    return {std::move(in_file)};
  }
  if (st.cached_key)
    return {*st.cached_key};
  return {"", true};
}

// Asks the secret service for the key, or moves the file's key into it. Runs with `busy`
// set and no lock held; every call on the service ends within its bound.
void settle_key(SettingsState &st, store::Store &store) {
  std::shared_ptr<host::SecretStore> secrets;
  std::string in_file;
  bool ask_available = false;
  {
    std::lock_guard lock(st.mutex);
    secrets = st.secrets;
    in_file = string_or(store, "groq_api_key", "");
    ask_available = !st.service.has_value();
  }
  if (!secrets)
    return;
  if (ask_available) {
    const bool answers = secrets->available();
    std::lock_guard lock(st.mutex);
    st.service = answers;
    if (!answers) {
      keep_key_in_file_locked(st, store, !in_file.empty());
      return;
    }
  }
  if (!in_file.empty()) {
    // A plain-text key (hand-written, or from a time without a secret service).
    auto moved = secrets->set(API_KEY_SECRET_NAME, in_file);
    std::lock_guard lock(st.mutex);
    if (!moved) {
      TOVK_LOG_WARN(LOG_TARGET, "Could not move the API key into the secret store: {}",
                    moved.error());
      st.move_failed = true;
      note_gave_up_locked(st, moved.error(), "take the API key");
      if (st.gave_up)
        st.key_state = ApiKeyState::kept_in_file;
      keep_key_in_file_locked(st, store, true);
      return;
    }
    st.cached_key = in_file;
    st.key_state = ApiKeyState::readable;
    // A save meanwhile wrote another key: that one is the user's.
    if (string_or(store, "groq_api_key", "") != in_file)
      return;
    store.set("groq_api_key", "");
    if (auto saved = store.save(); !saved)
      TOVK_LOG_WARN(LOG_TARGET, "Could not save the settings after moving the API key: {}",
                    saved.error());
    else
      TOVK_LOG_INFO(LOG_TARGET, "Moved the API key from {} into the secret store.", store.name());
    return;
  }
  auto got = secrets->get(API_KEY_SECRET_NAME);
  std::lock_guard lock(st.mutex);
  if (!got) {
    // Locked or unreadable: the key exists as far as we know, so it is hidden, never gone.
    TOVK_LOG_WARN(LOG_TARGET, "Could not read the API key from the secret store: {}", got.error());
    st.key_state =
        got.error() == host::SECRET_LOCKED ? ApiKeyState::locked : ApiKeyState::unreadable;
    note_gave_up_locked(st, got.error(), "give the API key");
    return;
  }
  st.key_state = ApiKeyState::readable;
  st.cached_key = got->value_or("");
}

void end_busy(SettingsState &st) {
  {
    std::lock_guard lock(st.mutex);
    st.busy = false;
  }
  st.settled.notify_all();
}

// Takes `busy` when the key needs the secret service and nobody is asking it; with `wait`,
// first waits for whoever is. Whether it was taken.
bool take_busy(SettingsState &st, std::unique_lock<std::mutex> &lock, store::Store &store,
               bool wait) {
  if (wait)
    st.settled.wait(lock, [&] { return !st.busy; });
  if (st.busy || !needs_service_locked(st, string_or(store, "groq_api_key", "")))
    return false;
  st.busy = true;
  return true;
}

// The key for the pages, at once: what is known now. A lookup or move it needs runs through
// the installed runner, and the listener hears when it ended.
KnownKey api_key_for_pages(store::Store &store) {
  auto &st = settings_state();
  std::unique_lock lock(st.mutex);
  if (take_busy(st, lock, store, false)) {
    KeyLookupRunner run = st.run_lookup;
    lock.unlock();
    // A task the runner drops unrun (the program is ending) must not leave `busy` set.
    struct Release {
      SettingsState &st;
      bool done = false;
      ~Release() {
        if (!done)
          end_busy(st);
      }
    };
    auto release = std::make_shared<Release>(st);
    auto settle = [&st, release, shared = store.shared_from_this(), background = bool(run)] {
      settle_key(st, *shared);
      release->done = true;
      end_busy(st);
      if (!background)
        return;
      std::lock_guard listening(st.listener_mutex);
      if (!st.on_key_settled)
        return;
      // What the pages are told now; reading it starts no other lookup.
      AppSettings s = read_stored_settings(*shared);
      {
        std::lock_guard lock(st.mutex);
        auto known = known_key_locked(st, *shared);
        s.groq_api_key = std::move(known.key);
        s.groq_api_key_hidden = known.hidden;
      }
      st.on_key_settled(s);
    };
    if (run)
      run(std::move(settle));
    else
      settle();
    lock.lock();
  }
  return known_key_locked(st, store);
}

using Strings = std::vector<std::string>;
using Prompts = std::map<std::string, std::string>;

// ---- Each type's one reader, text form and store value ----

// The page's reader; the store's too, where a failure keeps the default.
template <class T> json::Read<T> read_value(const json::Value &v) {
  if constexpr (std::is_same_v<T, std::string>)
    return json::read_string(v);
  else if constexpr (std::is_same_v<T, bool>)
    return json::read_bool(v);
  else if constexpr (std::is_same_v<T, float>)
    return json::read_f32(v);
  else if constexpr (std::is_same_v<T, Strings>)
    return json::read_vector<std::string>(v, json::read_string);
  else
    return json::read_map<std::string>(v, json::read_string);
}

void write_value(std::string &out, const std::string &text) {
  write_json_string(out, text);
}

void write_value(std::string &out, bool flag) {
  out += flag ? "true" : "false";
}

// The shortest text that reads back as the same float, with a ".0" on whole numbers;
// null when not finite.
void write_value(std::string &out, float f) {
  if (!std::isfinite(f)) {
    out += "null";
    return;
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  out += s;
  if (s.find('.') == std::string_view::npos)
    out += ".0";
}

void write_value(std::string &out, const Strings &list) {
  write_json_strings(out, list);
}

void write_value(std::string &out, const Prompts &prompts) {
  out += '{';
  bool first = true;
  for (const auto &[k, v] : prompts) {
    if (!first)
      out += ',';
    first = false;
    write_json_string(out, k);
    out += ':';
    write_json_string(out, v);
  }
  out += '}';
}

// The store keeps the float widened to a double.
template <class T> json::Value store_value(const T &value) {
  if constexpr (std::is_same_v<T, float>)
    return static_cast<double>(value);
  else
    return value;
}

// ---- What loading and saving do to a value; `fallback` is the store's default ----

void trim(std::string &value, const std::string &) {
  value = std::string(text::trim(value));
}

void trim_or_default(std::string &value, const std::string &fallback) {
  trim(value, fallback);
  if (value.empty())
    value = fallback;
}

// The value when it is one of ALLOWED (exact), else the default.
template <const auto &ALLOWED> void one_of(std::string &value, const std::string &fallback) {
  if (std::ranges::find(ALLOWED, value) == ALLOWED.end())
    value = fallback;
}

void complete_order(Strings &order, const Strings &) {
  order = normalize_priority_order(std::move(order));
}

// No range check: only a save clamps. But a value that is not finite as a float would
// make every later save fail.
void finite_or_default(float &delay, const float &fallback) {
  if (!std::isfinite(delay))
    delay = fallback;
}

void clamp_delay(float &delay, const float &fallback) {
  delay = std::isfinite(delay) ? std::clamp(delay, 0.1f, 2.0f) : fallback;
}

constexpr std::array<std::string_view, 3> PROMPT_STYLES = {"general", "concise", "ide"};
constexpr std::array<std::string_view, 3> THEMES = {"light", "auto", "dark"};
constexpr std::array<std::string_view, 2> UI_LANGUAGES = {"en", "bn"};
constexpr std::array<std::string_view, 2> VOICE_LANGUAGES = {"english", "bangla"};

// ---- The field table ----

// One settings key. Its store default is the member's initialiser.
template <class T> struct Field {
  using Rule = void (*)(T &value, const T &fallback);
  static constexpr auto read = read_value<T>;

  std::string_view key;
  T AppSettings::*member;
  bool secret = false;                // the secret store holds it when one answers
  bool page_required = false;         // the page's record must hold it
  std::optional<T> page_default = {}; // the page's record starts from this instead
  std::optional<T> first_run = {};    // written at first run when the key is absent
  Rule on_load = nullptr;             // applied to what the store gives (or the default)
  Rule on_save = nullptr;             // a save's trimming, clamping and completing
};

using Text = Field<std::string>;
using Flag = Field<bool>;

// Every key, in the record's member order.
const auto &settings_fields() {
  using S = AppSettings;
  static const auto fields = std::tuple{
      Text{.key = "profile_name", .member = &S::profile_name, .on_save = trim_or_default},
      Text{.key = "groq_api_key",
           .member = &S::groq_api_key,
           .secret = true,
           .page_required = true,
           .on_save = trim},
      Field<Strings>{.key = "priority_order",
                     .member = &S::priority_order,
                     .page_required = true,
                     .first_run = default_priority_order(),
                     .on_load = complete_order,
                     .on_save = complete_order},
      Flag{.key = "preview_panel",
           .member = &S::preview_panel,
           .page_required = true,
           .first_run = true},
      Text{.key = "hotkey", .member = &S::hotkey, .on_save = trim},
      Text{.key = "prompt_style", .member = &S::prompt_style, .on_save = one_of<PROMPT_STYLES>},
      Flag{.key = "run_at_startup", .member = &S::run_at_startup, .first_run = true},
      Field<float>{.key = "auto_select_delay",
                   .member = &S::auto_select_delay,
                   .on_load = finite_or_default,
                   .on_save = clamp_delay},
      Field<Prompts>{.key = "custom_prompts", .member = &S::custom_prompts},
      Text{.key = "theme",
           .member = &S::theme,
           .page_default = "dark",
           .first_run = "light",
           .on_save = one_of<THEMES>},
      Text{.key = "ui_language",
           .member = &S::ui_language,
           .first_run = "en",
           .on_save = one_of<UI_LANGUAGES>},
      Text{.key = "quick_ask_hotkey", .member = &S::quick_ask_hotkey, .on_save = trim},
      Text{.key = "voice_hotkey", .member = &S::voice_hotkey, .on_save = trim},
      Text{.key = "phonetic_hotkey", .member = &S::phonetic_hotkey, .on_save = trim},
      Flag{.key = "quick_ask_close_on_blur", .member = &S::quick_ask_close_on_blur},
      Flag{.key = "show_tovk_bar",
           .member = &S::show_tovk_bar,
           .page_default = true,
           .first_run = true},
      Text{.key = "voice_primary_language",
           .member = &S::voice_primary_language,
           .on_save = one_of<VOICE_LANGUAGES>},
      Flag{.key = "show_translation_card", .member = &S::show_translation_card},
  };
  return fields;
}

// Calls `visit` with each field, in member order.
template <class Visit> void for_each_field(Visit &&visit) {
  std::apply([&](const auto &...field) { (visit(field), ...); }, settings_fields());
}

const AppSettings &store_defaults() {
  static const AppSettings defaults;
  return defaults;
}

} // namespace

std::vector<std::string> default_priority_order() {
  return {DEFAULT_PRIORITY_ORDER.begin(), DEFAULT_PRIORITY_ORDER.end()};
}

std::vector<std::string> normalize_priority_order(std::vector<std::string> order) {
  const auto is_action = [](std::string_view s) {
    return std::find(DEFAULT_PRIORITY_ORDER.begin(), DEFAULT_PRIORITY_ORDER.end(), s) !=
           DEFAULT_PRIORITY_ORDER.end();
  };
  // No order given at all: the default order (humanize right after polish).
  if (order.empty())
    return default_priority_order();
  const bool had_humanize = std::find(order.begin(), order.end(), "humanize") != order.end();
  std::vector<std::string> kept;
  kept.reserve(DEFAULT_PRIORITY_ORDER.size());
  for (auto &entry : order)
    if (is_action(entry) && std::find(kept.begin(), kept.end(), entry) == kept.end())
      kept.push_back(std::move(entry));
  if (!had_humanize) {
    auto polish = std::find(kept.begin(), kept.end(), "polish");
    kept.insert(polish == kept.end() ? kept.begin() : polish + 1, "humanize");
  }
  for (auto name : DEFAULT_PRIORITY_ORDER)
    if (std::find(kept.begin(), kept.end(), name) == kept.end())
      kept.emplace_back(name);
  return kept;
}

const AppSettings &page_settings_defaults() {
  static const AppSettings defaults = [] {
    AppSettings s;
    for_each_field([&](const auto &f) {
      if (f.page_default)
        s.*f.member = *f.page_default;
    });
    return s;
  }();
  return defaults;
}

AppSettings read_stored_settings(const store::Store &store) {
  AppSettings s;
  for_each_field([&](const auto &f) {
    if (f.secret)
      return;
    if (auto v = store.get(f.key))
      if (auto r = f.read(*v))
        s.*f.member = std::move(*r);
    if (f.on_load)
      f.on_load(s.*f.member, store_defaults().*f.member);
  });
  return s;
}

AppSettings load_settings_from(store::Store &store) {
  AppSettings s = read_stored_settings(store);
  auto known = api_key_for_pages(store);
  s.groq_api_key = std::move(known.key);
  s.groq_api_key_hidden = known.hidden;
  return s;
}

std::expected<AppSettings, std::string> load_settings() {
  auto store = store::open_store(SETTINGS_STORE);
  if (!store)
    return std::unexpected(std::move(store.error()));
  return load_settings_from(**store);
}

std::string write_settings_json(const AppSettings &s) {
  std::string out = "{";
  for_each_field([&](const auto &f) {
    if (out.size() > 1)
      out += ',';
    write_json_string(out, f.key);
    out += ':';
    write_value(out, s.*f.member);
  });
  if (s.groq_api_key_hidden) {
    out += ',';
    write_json_string(out, API_KEY_HIDDEN_MEMBER);
    out += ":true";
  }
  out += '}';
  return out;
}

std::expected<std::string, std::string> get_settings() {
  auto s = load_settings();
  if (!s)
    return std::unexpected(std::move(s.error()));
  return write_settings_json(*s);
}

json::Read<AppSettings> app_settings_from_value(const json::Value &v) {
  AppSettings s = page_settings_defaults();
  const auto fields = std::apply(
      [&](const auto &...f) {
        return std::array{json::field(f.key, s.*f.member, f.read, f.page_required)...};
      },
      settings_fields());
  if (auto r = json::read_record(v, "AppSettings", fields); !r)
    return std::unexpected(std::move(r.error()));
  // Beside the fields, not one of them: the array form stays the 18 values.
  if (v.is_object())
    if (auto mark = v.find(API_KEY_HIDDEN_MEMBER); mark != v.end()) {
      auto hidden = json::read_bool(*mark);
      if (!hidden)
        return std::unexpected(std::move(hidden.error()));
      s.groq_api_key_hidden = *hidden;
    }
  return s;
}

void normalize_for_save(AppSettings &s) {
  for_each_field([&](const auto &f) {
    if (f.on_save)
      f.on_save(s.*f.member, store_defaults().*f.member);
  });
  // Only a "" can stand for a key the page did not see.
  if (!s.groq_api_key.empty())
    s.groq_api_key_hidden = false;
}

void store_api_key(store::Store &store, const std::string &key, bool hidden) {
  // The "" stands for a key its page never saw: whatever is stored now stays, where it is.
  if (key.empty() && hidden) {
    if (!store.has("groq_api_key"))
      store.set("groq_api_key", "");
    return;
  }
  auto &st = settings_state();
  std::unique_lock lock(st.mutex);
  st.settled.wait(lock, [&] { return !st.busy; });
  std::shared_ptr<host::SecretStore> secrets = st.secrets;
  const bool ask = secrets && !st.gave_up && st.service != false;
  bool in_secrets = false;
  if (ask) {
    st.busy = true;
    lock.unlock();
    const bool answers = st.service.value_or(false) || secrets->available();
    std::expected<void, std::string> stored =
        answers ? secrets->set(API_KEY_SECRET_NAME, key) : std::expected<void, std::string>{};
    lock.lock();
    st.service = answers;
    if (answers && stored) {
      st.cached_key = key;
      st.key_state = ApiKeyState::readable;
      in_secrets = true;
    } else if (answers) {
      TOVK_LOG_WARN(LOG_TARGET, "Could not store the API key in the secret store: {}",
                    stored.error());
      note_gave_up_locked(st, stored.error(), "take the API key");
    }
    st.busy = false;
    st.settled.notify_all();
  }
  if (!in_secrets) {
    keep_key_in_file_locked(st, store, !key.empty());
    if (st.gave_up && !key.empty())
      st.key_state = ApiKeyState::kept_in_file;
  }
  store.set("groq_api_key", in_secrets ? std::string() : key);
}

ApiKeyState api_key_state() {
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  return st.key_state;
}

void show_known_api_key(store::Store &store, AppSettings &s) {
  if (!s.groq_api_key_hidden)
    return;
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  auto known = known_key_locked(st, store);
  s.groq_api_key = std::move(known.key);
  s.groq_api_key_hidden = known.hidden;
}

void set_settings_in_store(store::Store &store, const AppSettings &s) {
  store_api_key(store, s.groq_api_key, s.groq_api_key_hidden);
  for_each_field([&](const auto &f) {
    if (!f.secret)
      store.set(f.key, store_value(s.*f.member));
  });
}

std::string read_api_key(store::Store &store) {
  auto &st = settings_state();
  std::unique_lock lock(st.mutex);
  if (take_busy(st, lock, store, true)) {
    lock.unlock();
    settle_key(st, store);
    end_busy(st);
    lock.lock();
  }
  return known_key_locked(st, store).key;
}

bool write_first_run_defaults(store::Store &store) {
  bool wrote = false;
  const auto put = [&](std::string_view key, json::Value value) {
    if (!store.has(key)) {
      store.set(key, std::move(value));
      wrote = true;
    }
  };
  for_each_field([&](const auto &f) {
    if (f.first_run)
      put(f.key, store_value(*f.first_run));
  });
  put("history", json::Value::array());
  return wrote;
}

void install_secret_store(std::shared_ptr<host::SecretStore> secrets, KeyLookupRunner run_lookup) {
  auto &st = settings_state();
  std::unique_lock lock(st.mutex);
  st.settled.wait(lock, [&] { return !st.busy; });
  st.secrets = std::move(secrets);
  st.run_lookup = std::move(run_lookup);
  st.cached_key.reset();
  st.service.reset();
  st.move_failed = false;
  st.gave_up = false;
}

void on_api_key_settled(std::function<void(const AppSettings &)> listener) {
  auto &st = settings_state();
  std::lock_guard listening(st.listener_mutex);
  st.on_key_settled = std::move(listener);
}

void reset_settings_for_tests() {
  auto &st = settings_state();
  std::unique_lock lock(st.mutex);
  st.settled.wait(lock, [&] { return !st.busy; });
  st.secrets.reset();
  st.run_lookup = nullptr;
  st.cached_key.reset();
  st.key_state = ApiKeyState::readable;
  st.warned_plaintext = false;
  st.service.reset();
  st.move_failed = false;
  st.gave_up = false;
}

} // namespace tovk
