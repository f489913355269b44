#include "state/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>

#include "state/records.h"
#include "support/log.h"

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

bool bool_or(const store::Store &store, std::string_view key, bool fallback) {
  auto v = store.get(key);
  if (v && v->is_boolean())
    return v->get<bool>();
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
    TOVK_LOG_WARN(LOG_TARGET, "Could not read the API key from the secret store: {}", got.error());
    st.key_hidden = true;
    return "";
  }
  st.cached_key = got->value_or("");
  return *st.cached_key;
}

void write_float(std::string &out, float f) {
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

void write_bool(std::string &out, bool b) {
  out += b ? "true" : "false";
}

void write_member(std::string &out, std::string_view key) {
  if (out.size() > 1)
    out += ',';
  write_json_string(out, key);
  out += ':';
}

json::Read<std::string> read_text(const json::Value &v) {
  return json::read_string(v);
}

json::Read<float> read_delay(const json::Value &v) {
  return json::read_f32(v);
}

} // namespace

std::vector<std::string> default_priority_order() {
  return {DEFAULT_PRIORITY_ORDER.begin(), DEFAULT_PRIORITY_ORDER.end()};
}

std::string default_profile_name() {
  return "Veltrin";
}
std::string default_hotkey() {
  return "Alt+R";
}
std::string default_prompt_style() {
  return "ide";
}
float default_auto_select_delay() {
  return 0.5f;
}
std::string default_theme() {
  return "dark";
}
std::string default_ui_language() {
  return "en";
}
std::string default_quick_ask_hotkey() {
  return "Alt+Space";
}
std::string default_voice_hotkey() {
  return "F1";
}
std::string default_phonetic_hotkey() {
  return "F12";
}
std::string default_voice_primary_language() {
  return "bangla";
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

AppSettings load_settings_from(store::Store &store) {
  AppSettings s;
  s.profile_name = string_or(store, "profile_name", s.profile_name);
  s.preview_panel = bool_or(store, "preview_panel", s.preview_panel);
  s.hotkey = string_or(store, "hotkey", s.hotkey);
  s.prompt_style = string_or(store, "prompt_style", s.prompt_style);
  s.run_at_startup = bool_or(store, "run_at_startup", s.run_at_startup);
  if (auto v = store.get("auto_select_delay"); v && v->is_number()) {
    // No range check: only a save clamps. A value that is not finite as a float would
    // make every later save fail, so it reads as the default.
    const float f = json::narrow_to_float(v->get<double>());
    s.auto_select_delay = std::isfinite(f) ? f : 0.5f;
  }
  s.theme = string_or(store, "theme", s.theme);
  s.ui_language = string_or(store, "ui_language", s.ui_language);
  s.quick_ask_hotkey = string_or(store, "quick_ask_hotkey", s.quick_ask_hotkey);
  s.voice_hotkey = string_or(store, "voice_hotkey", s.voice_hotkey);
  s.phonetic_hotkey = string_or(store, "phonetic_hotkey", s.phonetic_hotkey);
  s.quick_ask_close_on_blur = bool_or(store, "quick_ask_close_on_blur", s.quick_ask_close_on_blur);
  s.show_tovk_bar = bool_or(store, "show_tovk_bar", s.show_tovk_bar);
  s.voice_primary_language = string_or(store, "voice_primary_language", s.voice_primary_language);
  s.show_translation_card = bool_or(store, "show_translation_card", s.show_translation_card);

  std::vector<std::string> order;
  if (auto v = store.get("priority_order"))
    if (auto r = json::read_vector<std::string>(*v, read_text))
      order = std::move(*r);
  s.priority_order = normalize_priority_order(std::move(order));

  s.custom_prompts.clear();
  if (auto v = store.get("custom_prompts"))
    if (auto r = json::read_map<std::string>(*v, read_text))
      s.custom_prompts = std::move(*r);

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
  const auto text = [&](std::string_view key, std::string_view value) {
    write_member(out, key);
    write_json_string(out, value);
  };
  const auto flag = [&](std::string_view key, bool value) {
    write_member(out, key);
    write_bool(out, value);
  };
  text("profile_name", s.profile_name);
  text("groq_api_key", s.groq_api_key);
  write_member(out, "priority_order");
  out += '[';
  for (std::size_t i = 0; i < s.priority_order.size(); ++i) {
    if (i)
      out += ',';
    write_json_string(out, s.priority_order[i]);
  }
  out += ']';
  flag("preview_panel", s.preview_panel);
  text("hotkey", s.hotkey);
  text("prompt_style", s.prompt_style);
  flag("run_at_startup", s.run_at_startup);
  write_member(out, "auto_select_delay");
  write_float(out, s.auto_select_delay);
  write_member(out, "custom_prompts");
  out += '{';
  bool first = true;
  for (const auto &[k, v] : s.custom_prompts) {
    if (!first)
      out += ',';
    first = false;
    write_json_string(out, k);
    out += ':';
    write_json_string(out, v);
  }
  out += '}';
  text("theme", s.theme);
  text("ui_language", s.ui_language);
  text("quick_ask_hotkey", s.quick_ask_hotkey);
  text("voice_hotkey", s.voice_hotkey);
  text("phonetic_hotkey", s.phonetic_hotkey);
  flag("quick_ask_close_on_blur", s.quick_ask_close_on_blur);
  flag("show_tovk_bar", s.show_tovk_bar);
  text("voice_primary_language", s.voice_primary_language);
  flag("show_translation_card", s.show_translation_card);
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
  AppSettings s;
  s.theme = default_theme();
  s.show_tovk_bar = true;
  const auto flag = [](const json::Value &x) { return json::read_bool(x); };
  const auto list = [](const json::Value &x) {
    return json::read_vector<std::string>(x, read_text);
  };
  const auto map = [](const json::Value &x) { return json::read_map<std::string>(x, read_text); };
  const json::RecordField fields[] = {
      json::field("profile_name", s.profile_name, read_text, false),
      json::field("groq_api_key", s.groq_api_key, read_text),
      json::field("priority_order", s.priority_order, list),
      json::field("preview_panel", s.preview_panel, flag),
      json::field("hotkey", s.hotkey, read_text, false),
      json::field("prompt_style", s.prompt_style, read_text, false),
      json::field("run_at_startup", s.run_at_startup, flag, false),
      json::field("auto_select_delay", s.auto_select_delay, read_delay, false),
      json::field("custom_prompts", s.custom_prompts, map, false),
      json::field("theme", s.theme, read_text, false),
      json::field("ui_language", s.ui_language, read_text, false),
      json::field("quick_ask_hotkey", s.quick_ask_hotkey, read_text, false),
      json::field("voice_hotkey", s.voice_hotkey, read_text, false),
      json::field("phonetic_hotkey", s.phonetic_hotkey, read_text, false),
      json::field("quick_ask_close_on_blur", s.quick_ask_close_on_blur, flag, false),
      json::field("show_tovk_bar", s.show_tovk_bar, flag, false),
      json::field("voice_primary_language", s.voice_primary_language, read_text, false),
      json::field("show_translation_card", s.show_translation_card, flag, false),
  };
  if (auto r = json::read_record(v, "AppSettings", fields); !r)
    return std::unexpected(std::move(r.error()));
  return s;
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
      in_secrets = true;
    } else {
      TOVK_LOG_WARN(LOG_TARGET, "Could not store the API key in the secret store: {}", r.error());
    }
  }
  if (!in_secrets)
    keep_key_in_file_locked(st, store, !key.empty());
  store.set("groq_api_key", in_secrets ? std::string() : key);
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
  store.set("profile_name", s.profile_name);
  store.set("priority_order", s.priority_order);
  store.set("preview_panel", s.preview_panel);
  store.set("hotkey", s.hotkey);
  store.set("prompt_style", s.prompt_style);
  store.set("run_at_startup", s.run_at_startup);
  store.set("auto_select_delay", static_cast<double>(s.auto_select_delay));
  store.set("custom_prompts", s.custom_prompts);
  store.set("theme", s.theme);
  store.set("ui_language", s.ui_language);
  store.set("quick_ask_hotkey", s.quick_ask_hotkey);
  store.set("voice_hotkey", s.voice_hotkey);
  store.set("phonetic_hotkey", s.phonetic_hotkey);
  store.set("quick_ask_close_on_blur", s.quick_ask_close_on_blur);
  store.set("show_tovk_bar", s.show_tovk_bar);
  store.set("show_translation_card", s.show_translation_card);
  store.set("voice_primary_language", s.voice_primary_language);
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
  put("run_at_startup", true);
  put("priority_order", default_priority_order());
  put("preview_panel", true);
  put("theme", "light");
  put("ui_language", "en");
  put("show_tovk_bar", true);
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
  st.warned_plaintext = false;
}

} // namespace tovk
