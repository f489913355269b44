#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "base/atomic_file.h"
#include "fakes/secret_store_fake.h"
#include "state/settings.h"
#include "store_fixture.h"
#include "support/json_read.h"
#include "support/log.h"

namespace tovk {
namespace {

using nlohmann::json;
using testing::StoreTest;
using Strings = std::vector<std::string>;

TEST(NormalizePriorityOrder, KeepsFirstOfEachActionPlacesHumanizeAndCompletes) {
  const struct {
    Strings input;
    Strings expected;
  } cases[] = {
      {{},
       {"polish", "humanize", "formalize", "informalize", "expand", "contract", "explain",
        "translate_bn", "email_writer"}},
      {{"explain", "polish"},
       {"explain", "polish", "humanize", "formalize", "informalize", "expand", "contract",
        "translate_bn", "email_writer"}},
      {{"expand"},
       {"humanize", "expand", "polish", "formalize", "informalize", "contract", "explain",
        "translate_bn", "email_writer"}},
      {{"humanize", "Polish", "chat", "explain", "explain"},
       {"humanize", "explain", "polish", "formalize", "informalize", "expand", "contract",
        "translate_bn", "email_writer"}},
      // Not trimmed; prompt_engineer is no action; humanize kept where it stood.
      {{" polish", "prompt_engineer", "email_writer", "humanize", "polish"},
       {"email_writer", "humanize", "polish", "formalize", "informalize", "expand", "contract",
        "explain", "translate_bn"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(normalize_priority_order(c.input), c.expected) << ::testing::PrintToString(c.input);
}

TEST_F(StoreTest, EmptyStoreReadsTheStoreReaderDefaults) {
  auto s = load_settings();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(*s, AppSettings{});
  EXPECT_EQ(s->voice_hotkey, "F1");
  EXPECT_EQ(*get_settings(),
            R"({"profile_name":"Veltrin","groq_api_key":"","priority_order":["polish","humanize",)"
            R"("formalize","informalize","expand","contract","explain","translate_bn",)"
            R"("email_writer"],"preview_panel":true,"hotkey":"Alt+R","prompt_style":"ide",)"
            R"("run_at_startup":true,"auto_select_delay":0.5,"custom_prompts":{},"theme":"auto",)"
            R"("ui_language":"en","quick_ask_hotkey":"Alt+Space","voice_hotkey":"F1",)"
            R"("phonetic_hotkey":"F12","quick_ask_close_on_blur":true,"show_tovk_bar":false,)"
            R"("voice_primary_language":"bangla","show_translation_card":true})");
}

TEST_F(StoreTest, EachStoredKeyIsReadLenientlyOnItsOwn) {
  const struct {
    const char *stored; // one member of settings.json
    std::function<void(const AppSettings &)> check;
  } cases[] = {
      {R"({"priority_order":["polish",3]})",
       [](auto &s) { EXPECT_EQ(s.priority_order, default_priority_order()); }},
      {R"({"priority_order":"polish"})",
       [](auto &s) { EXPECT_EQ(s.priority_order, default_priority_order()); }},
      {R"({"priority_order":["explain"]})",
       [](auto &s) {
         EXPECT_EQ(s.priority_order[0], "humanize");
         EXPECT_EQ(s.priority_order[1], "explain");
       }},
      {R"({"auto_select_delay":"0.7"})", [](auto &s) { EXPECT_EQ(s.auto_select_delay, 0.5f); }},
      {R"({"auto_select_delay":7})", [](auto &s) { EXPECT_EQ(s.auto_select_delay, 7.0f); }},
      {R"({"auto_select_delay":-1})", [](auto &s) { EXPECT_EQ(s.auto_select_delay, -1.0f); }},
      {R"({"auto_select_delay":0.30000001192092896})",
       [](auto &s) { EXPECT_EQ(s.auto_select_delay, 0.3f); }},
      // Beyond the float range: infinity would make every later save fail.
      {R"({"auto_select_delay":1e39})", [](auto &s) { EXPECT_EQ(s.auto_select_delay, 0.5f); }},
      {R"({"show_tovk_bar":"true"})", [](auto &s) { EXPECT_FALSE(s.show_tovk_bar); }},
      {R"({"preview_panel":1})", [](auto &s) { EXPECT_TRUE(s.preview_panel); }},
      {R"({"custom_prompts":{"polish":"x","expand":5}})",
       [](auto &s) { EXPECT_TRUE(s.custom_prompts.empty()); }},
      {R"({"custom_prompts":{"polish":"x"}})",
       [](auto &s) { EXPECT_EQ(s.custom_prompts.at("polish"), "x"); }},
      {R"({"theme":"Dark","profile_name":"  Rumi  ","hotkey":null})",
       [](auto &s) {
         EXPECT_EQ(s.theme, "Dark");
         EXPECT_EQ(s.profile_name, "  Rumi  ");
         EXPECT_EQ(s.hotkey, "Alt+R");
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.stored);
    store::reset_stores_for_tests(&clock_);
    write_settings_file(json::parse(c.stored));
    auto s = load_settings();
    ASSERT_TRUE(s.has_value());
    c.check(*s);
  }
}

TEST(WriteSettingsJson, WritesShortestFloatsEscapesAndNullForNonFinite) {
  AppSettings s;
  s.profile_name = "রুমি \"q\"\n";
  s.custom_prompts = {{"polish", "a/b\\c"}};
  const struct {
    float delay;
    std::string_view text;
  } delays[] = {{0.5f, "0.5"},
                {0.1f, "0.1"},
                {2.0f, "2.0"},
                {0.3f, "0.3"},
                {std::numeric_limits<float>::infinity(), "null"},
                {std::numeric_limits<float>::quiet_NaN(), "null"}};
  for (const auto &d : delays) {
    s.auto_select_delay = d.delay;
    const auto text = write_settings_json(s);
    EXPECT_NE(text.find(std::string("\"auto_select_delay\":") + std::string(d.text) + ","),
              std::string::npos)
        << text;
  }
  const auto text = write_settings_json(s);
  EXPECT_NE(text.find(R"("profile_name":"রুমি \"q\"\n")"), std::string::npos);
  EXPECT_NE(text.find(R"("custom_prompts":{"polish":"a/b\\c"})"), std::string::npos);
}

TEST(AppSettingsFromValue, AppliesInterfaceDefaultsAndRefusesBadRecords) {
  const auto minimal = json::parse(R"({"groq_api_key":"k","priority_order":[],
                                        "preview_panel":false,"foo":[1,2]})");
  auto s = app_settings_from_value(minimal);
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(s->theme, "dark");
  EXPECT_TRUE(s->show_tovk_bar);
  EXPECT_EQ(s->phonetic_hotkey, "F12");
  EXPECT_EQ(s->voice_primary_language, "bangla");
  EXPECT_TRUE(s->priority_order.empty()); // not normalised here
  EXPECT_FALSE(s->preview_panel);

  const auto as_array = json::parse(R"(["Me"," k ",["expand"],true,"Alt+Q","general",false,
    0.05,{"polish":"p"},"light","bn","Alt+W","F2","F11",false,false,"english",false])");
  auto a = app_settings_from_value(as_array);
  ASSERT_TRUE(a.has_value()) << a.error();
  EXPECT_EQ(a->groq_api_key, " k ");
  EXPECT_EQ(a->auto_select_delay, 0.05f);
  EXPECT_EQ(a->voice_primary_language, "english");
  EXPECT_FALSE(a->show_translation_card);
  auto short_array = app_settings_from_value(json::parse(R"(["Me","k",[],true])"));
  ASSERT_TRUE(short_array.has_value());
  EXPECT_EQ(short_array->theme, "dark");

  const struct {
    const char *input;
    const char *error;
  } bad[] = {
      {R"({"priority_order":[],"preview_panel":true})", "missing field `groq_api_key`"},
      {R"({"groq_api_key":"k"})", "missing field `priority_order`"},
      {R"({"groq_api_key":"k","priority_order":[],"preview_panel":true,"auto_select_delay":null})",
       "invalid type: null, expected f32"},
      {R"({"groq_api_key":"k","priority_order":[1],"preview_panel":true})",
       "invalid type: integer `1`, expected a string"},
      {R"({"groq_api_key":"k","priority_order":[],"preview_panel":"yes"})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"({"groq_api_key":"k","priority_order":[],"preview_panel":true,"custom_prompts":[]})",
       "invalid type: sequence, expected a map"},
      {R"(["Me","k"])", "invalid length 2, expected struct AppSettings with 18 elements"},
      {R"(["Me","k",[],true,"Alt+Q","general",false,0.5,{},"light","bn","A","B","C",false,false,
          "english",false,1])",
       "invalid length 19, expected fewer elements in array"},
      {R"("settings")", "invalid type: string \"settings\", expected struct AppSettings"},
  };
  for (const auto &c : bad) {
    auto r = app_settings_from_value(json::parse(c.input));
    ASSERT_FALSE(r.has_value()) << c.input;
    EXPECT_EQ(r.error(), c.error);
  }
  // As the save command's argument reader shows it.
  const auto args = json::parse(R"({"settings":{"priority_order":[],"preview_panel":true}})");
  auto via_args =
      tovk::json::CommandArgs("save_settings", args).get("settings", app_settings_from_value);
  EXPECT_EQ(via_args.error(), "invalid args `settings` for command `save_settings`: missing field "
                              "`groq_api_key`");
}

TEST_F(StoreTest, FirstRunDefaultsFillOnlyAbsentKeys) {
  settings_store().set("theme", "dark");
  EXPECT_TRUE(write_first_run_defaults(settings_store()));
  EXPECT_FALSE(write_first_run_defaults(settings_store()));
  auto s = *load_settings();
  EXPECT_EQ(s.theme, "dark");
  EXPECT_TRUE(s.show_tovk_bar);
  EXPECT_EQ(*settings_store().get("history"), json::array());
  EXPECT_FALSE(settings_store().has("hotkey"));
}

TEST_F(StoreTest, StoredSettingsRoundTripThroughTheStore) {
  AppSettings s;
  s.profile_name = "Rumi";
  s.auto_select_delay = 0.3f;
  s.custom_prompts = {{"anchor", ""}};
  s.theme = "dark";
  set_settings_in_store(settings_store(), s);
  EXPECT_EQ(*settings_store().get("auto_select_delay"), json(0.30000001192092896));
  ASSERT_TRUE(settings_store().save().has_value());
  store::reset_stores_for_tests(&clock_);
  EXPECT_EQ(*load_settings(), s);
}

// Each member goes out and comes back under its own key, through the store and through
// the text form read back as the page sends it. No two members hold the same value, and
// the flags take three patterns in which no two flags always agree.
TEST_F(StoreTest, EveryMemberTravelsUnderItsOwnKey) {
  const bool flag_patterns[][5] = {
      {false, true, false, true, false},
      {true, false, false, true, true},
      {false, false, true, false, true},
  };
  for (const auto &flags : flag_patterns) {
    AppSettings s;
    s.profile_name = "Rumi";
    s.groq_api_key = "gsk-k";
    s.priority_order = {"explain", "polish",   "humanize",     "formalize",   "informalize",
                        "expand",  "contract", "translate_bn", "email_writer"};
    s.hotkey = "Alt+1";
    s.prompt_style = "general";
    s.auto_select_delay = 1.25f;
    s.custom_prompts = {{"polish", "p"}};
    s.theme = "light";
    s.ui_language = "bn";
    s.quick_ask_hotkey = "Alt+2";
    s.voice_hotkey = "F3";
    s.phonetic_hotkey = "F4";
    s.voice_primary_language = "english";
    s.preview_panel = flags[0];
    s.run_at_startup = flags[1];
    s.quick_ask_close_on_blur = flags[2];
    s.show_tovk_bar = flags[3];
    s.show_translation_card = flags[4];

    set_settings_in_store(settings_store(), s);
    ASSERT_TRUE(settings_store().save().has_value());
    store::reset_stores_for_tests(&clock_);
    EXPECT_EQ(*load_settings(), s);

    auto from_text = app_settings_from_value(json::parse(write_settings_json(s)));
    ASSERT_TRUE(from_text.has_value()) << from_text.error();
    EXPECT_EQ(*from_text, s);
  }
}

// The mark of a hidden key follows the 18 members and comes back with the page's record.
TEST(SettingsText, AHiddenKeysMarkFollowsTheRecordAndComesBack) {
  AppSettings hidden;
  hidden.groq_api_key_hidden = true;
  const std::string text = write_settings_json(hidden);
  const std::string plain = write_settings_json(AppSettings{});
  EXPECT_EQ(text, plain.substr(0, plain.size() - 1) + R"(,"groq_api_key_hidden":true})");
  auto back = app_settings_from_value(json::parse(text));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_TRUE(back->groq_api_key_hidden);
}

TEST_F(StoreTest, StoreThatCannotBeReadFailsGetSettings) {
  std::filesystem::create_directories(settings_file()); // a folder where the file should be
  auto r = get_settings();
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("settings.json"), std::string::npos);
}

// ---- The API key and the secret store ----

TEST_F(StoreTest, PlainTextKeyIsMovedIntoTheSecretStoreOnce) {
  auto secrets = std::make_shared<fakes::FakeSecretStore>();
  install_secret_store(secrets);
  write_settings_file({{"groq_api_key", "gsk-plain"}, {"theme", "dark"}});

  auto s = load_settings();
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->groq_api_key, "gsk-plain"); // the interface still sees it
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-plain");
  EXPECT_EQ(read_settings_file()["groq_api_key"], ""); // saved at once
  EXPECT_EQ(read_settings_file()["theme"], "dark");

  EXPECT_EQ(load_settings()->groq_api_key, "gsk-plain");
  EXPECT_EQ(read_api_key(settings_store()), "gsk-plain");

  // A save keeps it out of the file.
  AppSettings changed = *s;
  changed.groq_api_key = "gsk-new";
  set_settings_in_store(settings_store(), changed);
  ASSERT_TRUE(settings_store().save().has_value());
  EXPECT_EQ(read_settings_file()["groq_api_key"], "");
  EXPECT_EQ(secrets->peek(std::string(API_KEY_SECRET_NAME)), "gsk-new");
  EXPECT_EQ(get_settings()->find("gsk-new") != std::string::npos, true);
}

TEST_F(StoreTest, WithoutSecretServiceTheKeyStaysInAnOwnerOnlyFileAndIsNeverLogged) {
  install_secret_store(std::make_shared<fakes::FakeSecretStore>(/*available=*/false));
  write_settings_file({{"groq_api_key", "gsk-plain"}});
  testing::make_readable_by_all(settings_file());
  log::Capture capture;

  EXPECT_EQ(load_settings()->groq_api_key, "gsk-plain");
  EXPECT_EQ(load_settings()->groq_api_key, "gsk-plain");
  EXPECT_EQ(read_settings_file()["groq_api_key"], "gsk-plain");
  EXPECT_TRUE(testing::is_owner_only(settings_file()));

  AppSettings s;
  s.groq_api_key = "gsk-typed";
  set_settings_in_store(settings_store(), s);
  ASSERT_TRUE(settings_store().save().has_value());
  EXPECT_EQ(read_settings_file()["groq_api_key"], "gsk-typed");
  EXPECT_TRUE(testing::is_owner_only(settings_file()));

  int warnings = 0;
  for (const auto &r : capture.records()) {
    EXPECT_EQ(r.message.find("gsk-"), std::string::npos) << r.message;
    warnings += r.level == log::Level::warn;
  }
  EXPECT_EQ(warnings, 1);
}

TEST_F(StoreTest, TheSettingsFileIsOwnerOnlyFromTheFirstWriteWhateverHoldsTheKey) {
  for (bool secret_service : {true, false}) {
    install_secret_store(std::make_shared<fakes::FakeSecretStore>(secret_service));
    write_settings_file({{"theme", "dark"}}); // an earlier run's file, no key in it
    testing::make_readable_by_all(settings_file());
    store::reset_stores_for_tests(&clock_);
    // Start-up's first write, before any page asked for the key.
    write_first_run_defaults(settings_store());
    ASSERT_TRUE(settings_store().save().has_value());
    EXPECT_TRUE(testing::is_owner_only(settings_file())) << secret_service;
  }
}

TEST_F(StoreTest, AFailingSecretStoreKeepsTheKeyInTheFile) {
  auto secrets = std::make_shared<fakes::FakeSecretStore>();
  secrets->fail_with("locked");
  install_secret_store(secrets);
  write_settings_file({{"groq_api_key", "gsk-plain"}});
  EXPECT_EQ(load_settings()->groq_api_key, "gsk-plain");
  EXPECT_EQ(read_settings_file()["groq_api_key"], "gsk-plain");
}

// ---- A writer killed in the middle of a save ----
// A killed process needs fork, which Windows does not have.
#ifndef _WIN32

class KilledWriterTest : public StoreTest {
protected:
  std::vector<std::string> temporaries() const {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(settings_file().parent_path()))
      if (e.path().extension() == ".tmp")
        out.push_back(e.path().filename().string());
    return out;
  }
};

TEST_F(KilledWriterTest, AKilledWriterLeavesASettingsFileThatParsesAndNoLeftovers) {
  // Earlier content the killed writer may or may not have replaced.
  write_settings_file({{"profile_name", "before"}});
  const std::string big(200000, 'x');
  for (int round = 0; round < 5; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      store::reset_stores_for_tests(&clock_);
      auto s = store::open_store("settings.json");
      if (!s)
        ::_exit(2);
      for (int i = 0;; ++i) {
        (*s)->set("profile_name", big + std::to_string(i));
        (void)(*s)->save();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 15 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    store::reset_stores_for_tests(&clock_);
    const auto text = files::read_file_if_exists(settings_file());
    ASSERT_TRUE(text.has_value() && text->has_value());
    auto parsed = tovk::json::parse_json_text(**text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_TRUE((*parsed)["profile_name"].is_string());
    auto s = load_settings();
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(testing::aside_copies(settings_file()).empty());
    // What the killed save left half-written is gone once the store has opened.
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
  }
  // A half-written temporary file a killed process left beside it (named as the writer names
  // them) is never read, and is removed.
  std::ofstream(settings_file().parent_path() / ".settings.json.4242.7.tmp")
      << R"({"profile_name":"x)";
  std::ofstream(settings_file().parent_path() / ".window-state.json.4242.7.tmp") << "{";
  store::reset_stores_for_tests(&clock_);
  auto s = load_settings();
  ASSERT_TRUE(s.has_value());
  EXPECT_TRUE(s->profile_name == "before" || s->profile_name.starts_with("xxx"));
  // Only the opened store's own leftovers go.
  EXPECT_EQ(temporaries(), std::vector<std::string>{".window-state.json.4242.7.tmp"});
}
#endif

} // namespace
} // namespace tovk
