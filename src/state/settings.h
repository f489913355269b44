#pragma once
// The user's settings record, its three sets of defaults, its reading from the
// settings store and from the interface, and its JSON text form. The API key is
// kept in the secret store when a secret service answers (settings.json then holds
// ""), else in settings.json, which is then written owner-only.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/secret_store.h"
#include "support/json_read.h"
#include "support/store.h"

namespace tovk {

inline constexpr std::string_view SETTINGS_STORE = "settings.json";

inline constexpr std::array<std::string_view, 9> DEFAULT_PRIORITY_ORDER = {
    "polish",   "humanize", "formalize",    "informalize", "expand",
    "contract", "explain",  "translate_bn", "email_writer"};

// The name of the API key's entry in the secret store.
inline constexpr std::string_view API_KEY_SECRET_NAME = "groq_api_key";

std::vector<std::string> default_priority_order();

// The member initialisers are the store reader's defaults. How each member is read,
// written and normalised is its row in settings.cpp's field table, kept in this order
// (the order of the text form and of the page's array form).
struct AppSettings {
  std::string profile_name = "Veltrin";
  std::string groq_api_key;
  std::vector<std::string> priority_order = default_priority_order();
  bool preview_panel = true;
  std::string hotkey = "Alt+R";
  std::string prompt_style = "ide";
  bool run_at_startup = true;
  float auto_select_delay = 0.5f; // seconds
  std::map<std::string, std::string> custom_prompts;
  std::string theme = "auto";
  std::string ui_language = "en";
  std::string quick_ask_hotkey = "Alt+Space";
  std::string voice_hotkey = "F1";
  std::string phonetic_hotkey = "F12";
  bool quick_ask_close_on_blur = true;
  bool show_tovk_bar = false;
  std::string voice_primary_language = "bangla";
  bool show_translation_card = true;
  // Not stored, and not one of the record's fields: groq_api_key is "" because the read could
  // not see a key that may exist (its lookup under way, a locked or unreadable keyring). It
  // travels with the record through the page and back, so that saving this "" leaves the
  // stored key alone, whatever another read learnt meanwhile.
  bool groq_api_key_hidden = false;
  bool operator==(const AppSettings &) const = default;
};

// The member of the text form that carries groq_api_key_hidden; written only when set.
inline constexpr std::string_view API_KEY_HIDDEN_MEMBER = "groq_api_key_hidden";

// The record the page reader starts from: the store reader's defaults but theme "dark"
// and show_tovk_bar true.
const AppSettings &page_settings_defaults();

// Keeps the first occurrence of each of the nine action names (exact), puts
// "humanize" after "polish" (or first) when it was missing, then appends the
// missing names in default order. Always nine names, each once. Pure.
std::vector<std::string> normalize_priority_order(std::vector<std::string> order);

// Reads the whole record from `store`, per key and leniently: a value of the wrong
// type takes the store reader's default; one bad element empties priority_order or
// custom_prompts; a non-finite auto_select_delay reads as 0.5. The key comes from
// the secret store; a plain-text key found in the file is moved there once (the file
// then holds "" and is saved). Never waits on the secret service when a lookup runner is
// installed: the key is what is known at once (the file's, the one last read, else "" with
// groq_api_key_hidden set) and the lookup or move runs through the runner. Never fails. Any
// thread.
AppSettings load_settings_from(store::Store &store);

// The record as load_settings_from reads it, but with an empty groq_api_key and no
// look at the secret store. Any thread.
AppSettings read_stored_settings(const store::Store &store);

// Opens "settings.json" and reads it as above; the store's error text on failure.
std::expected<AppSettings, std::string> load_settings();

// Compact JSON text, members in declaration order; auto_select_delay as the shortest
// text that reads back as the same float ("0.5", "2.0"), null when not finite. A hidden key
// adds "groq_api_key_hidden":true after the 18 members.
std::string write_settings_json(const AppSettings &settings);

// Command get_settings: the record's JSON text, or the store's error text. Never waits on
// the secret service (see load_settings_from).
std::expected<std::string, std::string> get_settings();

// Reads the record the interface sends (an object, or an array of the 18 values in
// declaration order). groq_api_key, priority_order and preview_panel are required;
// null and wrong types are refused with the reader's message. An object may carry back the
// "groq_api_key_hidden" mark of the read it came from. Nothing is trimmed or normalised
// here. Pure.
json::Read<AppSettings> app_settings_from_value(const json::Value &v);

// Trims, clamps and normalises `settings` in place as a save stores it: the key, the
// profile name (empty becomes "Veltrin") and the four shortcuts trimmed; the action order
// completed; auto_select_delay within 0.1 to 2.0 (not finite: 0.5); theme, ui_language,
// voice_primary_language and prompt_style within their sets; a key that is not "" is no
// longer hidden. Pure.
void normalize_for_save(AppSettings &settings);

// Sets the 18 keys, auto_select_delay as the float widened to a double. The key is stored as
// store_api_key stores it. Does not save. Any thread.
void set_settings_in_store(store::Store &store, const AppSettings &settings);

// Stores the API key as a save does: in the secret store when one answers (the file then
// holds ""), else in the file, written owner-only. An empty key from a record read while the
// key was hidden (`hidden`) changes nothing, in the secret store or the file: only a "" in a
// record that held the key removes it. Once the secret service has run past its bound this
// run, the key goes to the file without asking it. Waits for a lookup or move under way;
// each call on the service ends within its bound. Does not save. Any thread.
void store_api_key(store::Store &store, const std::string &key, bool hidden);

// A record whose key was hidden is given the key as known now, without asking the secret
// service (still hidden: unchanged). Any thread.
void show_known_api_key(store::Store &store, AppSettings &settings);

// What the last read of the secret store found: the key (or that there is none), a key in
// a locked keyring, or a failed read. The last two keep the key hidden.
// kept_in_file: the secret service gave up on taking the key, which stays readable in the
// owner-only settings file.
enum class ApiKeyState { readable, locked, unreadable, kept_in_file };
ApiKeyState api_key_state();

// The API key for a request: the secret store's, else the file's string value, else
// "" (not trimmed). Moves a plain-text key into the secret store as load does, waiting for
// a lookup or move under way (each ends within the secret service's bound). Any thread.
std::string read_api_key(store::Store &store);

// Setup's first-run values for the seven keys that are absent ("history" []
// included); returns whether anything was written (then the caller saves).
bool write_first_run_defaults(store::Store &store);

// Runs a lookup or move of the key away from the pages that need the key at once.
using KeyLookupRunner = std::function<void(std::function<void()>)>;

// The secret store used from now on (none: the key stays in settings.json), and how the
// pages' lookups run (none: in place, as tests want). Set once by start-up; tests install a
// fake. Any thread.
void install_secret_store(std::shared_ptr<host::SecretStore> secrets,
                          KeyLookupRunner run_lookup = nullptr);

// Told, on the runner's thread, when a lookup or move the runner ran has ended, with the
// record as the pages are to be given it now; none stops it (waiting for a call under way).
void on_api_key_settled(std::function<void(const AppSettings &)> listener);

// Tests: forget the secret store, the cached key and the once-only warning.
void reset_settings_for_tests();

} // namespace tovk
