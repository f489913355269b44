#include "state/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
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

// The secret store and what we learnt from it. One lock: key reads, moves and
// writes never interleave, so a key is moved out of the file once.
struct SettingsState {
  std::mutex mutex;
  std::shared_ptr<host::SecretStore> secrets;
  std::optional<std::string> cached_key; // last key read from or written to `secrets`
  // A read of `secrets` failed and the pages may hold the "" they got for a key we could
  // not see: saving "" back must not remove it. Cleared once the pages are given a key.
  bool key_hidden = false;
  // What the last read of `secrets` found; `locked` and `unreadable` leave the key hidden.
  ApiKeyState key_state = ApiKeyState::readable;
  bool warned_plaintext = false;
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

bool secrets_usable(SettingsState &st) {
  return st.secrets && st.secrets->available();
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

std::string resolve_api_key_locked(SettingsState &st, store::Store &store) {
  std::string in_file = string_or(store, "groq_api_key", "");
  if (!secrets_usable(st)) {
    keep_key_in_file_locked(st, store, !in_file.empty());
    return in_file;
  }
  if (!in_file.empty()) {
    // A plain-text key (hand-written, or from a time without a secret service).
    if (auto r = st.secrets->set(API_KEY_SECRET_NAME, in_file); !r) {
      TOVK_LOG_WARN(LOG_TARGET, "Could not move the API key into the secret store: {}", r.error());
      keep_key_in_file_locked(st, store, true);
      return in_file;
    }
    st.cached_key = in_file;
    store.set("groq_api_key", "");
    if (auto saved = store.save(); !saved)
      TOVK_LOG_WARN(LOG_TARGET, "Could not save the settings after moving the API key: {}",
                    saved.error());
    else
      TOVK_LOG_INFO(LOG_TARGET, "Moved the API key from {} into the secret store.", store.name());
    return in_file;
  }
  if (st.cached_key)
    return *st.cached_key;
  auto got = st.secrets->get(API_KEY_SECRET_NAME);
  if (!got) {
    // Locked or unreadable: the key exists as far as we know, so it is hidden, never gone.
    TOVK_LOG_WARN(LOG_TARGET, "Could not read the API key from the secret store: {}", got.error());
    st.key_hidden = true;
    st.key_state =
        got.error() == host::SECRET_LOCKED ? ApiKeyState::locked : ApiKeyState::unreadable;
    return "";
  }
  st.key_state = ApiKeyState::readable;
  st.cached_key = got->value_or("");
  return *st.cached_key;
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
  s.groq_api_key = read_api_key(store);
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
  out += '}';
  return out;
}

std::expected<std::string, std::string> get_settings() {
  auto s = load_settings();
  if (!s)
    return std::unexpected(std::move(s.error()));
  if (!s->groq_api_key.empty()) {
    // The page now holds the real key: a "" it sends back is the user's own choice.
    auto &st = settings_state();
    std::lock_guard lock(st.mutex);
    st.key_hidden = false;
  }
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
  return s;
}

void normalize_for_save(AppSettings &s) {
  for_each_field([&](const auto &f) {
    if (f.on_save)
      f.on_save(s.*f.member, store_defaults().*f.member);
  });
}

void store_api_key(store::Store &store, const std::string &key) {
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  bool in_secrets = false;
  if (secrets_usable(st)) {
    if (key.empty() && st.key_hidden) {
      // The pages showed "" for a key that could not be read: keep what is stored.
      in_secrets = true;
    } else if (auto r = st.secrets->set(API_KEY_SECRET_NAME, key)) {
      st.cached_key = key;
      st.key_hidden = false;
      st.key_state = ApiKeyState::readable;
      in_secrets = true;
    } else {
      TOVK_LOG_WARN(LOG_TARGET, "Could not store the API key in the secret store: {}", r.error());
    }
  }
  if (!in_secrets)
    keep_key_in_file_locked(st, store, !key.empty());
  store.set("groq_api_key", in_secrets ? std::string() : key);
}

ApiKeyState api_key_state() {
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  return st.key_state;
}

bool api_key_hidden() {
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  return st.key_hidden;
}

void set_api_key_hidden(bool hidden) {
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  st.key_hidden = hidden;
}

void set_settings_in_store(store::Store &store, const AppSettings &s) {
  store_api_key(store, s.groq_api_key);
  for_each_field([&](const auto &f) {
    if (!f.secret)
      store.set(f.key, store_value(s.*f.member));
  });
}

std::string read_api_key(store::Store &store) {
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  return resolve_api_key_locked(st, store);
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

void install_secret_store(std::shared_ptr<host::SecretStore> secrets) {
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  st.secrets = std::move(secrets);
  st.cached_key.reset();
}

void reset_settings_for_tests() {
  auto &st = settings_state();
  std::lock_guard lock(st.mutex);
  st.secrets.reset();
  st.cached_key.reset();
  st.key_hidden = false;
  st.key_state = ApiKeyState::readable;
  st.warned_plaintext = false;
}

} // namespace tovk
