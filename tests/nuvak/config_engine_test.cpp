#include "nuvak/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/os.h"

namespace nuvak {
namespace {

namespace fs = std::filesystem;

// Sets the three variables for one case and puts them back afterwards.
class EnvGuard {
public:
  EnvGuard() {
    for (const char *name : kNames)
      saved_.push_back(tovk::os::get_env(name));
  }
  ~EnvGuard() {
    for (std::size_t i = 0; i < std::size(kNames); ++i)
      set(kNames[i], saved_[i]);
  }
  static void set(const char *name, const std::optional<std::string> &value) {
    tovk::os::set_env(name, value);
  }

private:
  static constexpr const char *kNames[] = {"XDG_DATA_HOME", "HOME", "LOCALAPPDATA"};
  std::vector<std::optional<std::string>> saved_;
};

TEST(DefaultEngineUserDir, FirstUsableVariableWins) {
  using V = std::optional<std::string>;
  const struct {
    V xdg, home, local;
    std::string expected;
  } kCases[] = {
      {"/data", "/home/ana", "C:\\Local", "/data/quorvane-keyboard"},
      {std::nullopt, "C:\\Users\\ana", "C:\\Local",
       "C:\\Users\\ana/.local/share/quorvane-keyboard"},
      {std::nullopt, std::nullopt, "C:\\Local", "C:\\Local\\Quorvane"},
      {"/dätä/আমি", std::nullopt, std::nullopt, "/dätä/আমি/quorvane-keyboard"},
      {std::nullopt, std::nullopt, "C:\\Users\\Zoë\\Local", "C:\\Users\\Zoë\\Local\\Quorvane"},
#ifndef _WIN32 // Windows keeps its environment in UTF-16: no value there is malformed
      {"/bad\xff", "/home/ana", std::nullopt, "/home/ana/.local/share/quorvane-keyboard"},
#endif
      {std::nullopt, std::nullopt, std::nullopt, ""}, // no default; the program sets its own
  };
  for (const auto &c : kCases) {
    EnvGuard guard;
    EnvGuard::set("XDG_DATA_HOME", c.xdg);
    EnvGuard::set("HOME", c.home);
    EnvGuard::set("LOCALAPPDATA", c.local);
    EXPECT_EQ(tovk::os::path_to_utf8(default_engine_user_dir()), c.expected);
  }
}

class LayoutSetterTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("nuvak_config_" + std::to_string(tovk::os::process_id()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_); // the bare names below are relative paths
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  static void touch(const fs::path &p) { std::ofstream(p, std::ios::binary) << "{}"; }

  fs::path dir_, old_cwd_;
};

TEST_F(LayoutSetterTest, NamedMethodsNeedNoFileOtherValuesMustExist) {
  EngineConfig config;
  EXPECT_TRUE(set_engine_layout(config, "qirel"));
  EXPECT_EQ(config.layout, "qirel");
  EXPECT_TRUE(set_engine_layout(config, "velto_phonetic"));
  EXPECT_EQ(config.layout, "velto_phonetic");

  for (const char *missing : {"Velto_Phonetic", "velto_phonetic ", "", "no/such/layout.json"}) {
    EXPECT_FALSE(set_engine_layout(config, missing)) << missing;
    EXPECT_EQ(config.layout, "velto_phonetic") << "a refused value must not change the layout";
  }
  touch("Velto_Phonetic");
  touch("velto_phonetic ");
  EXPECT_TRUE(set_engine_layout(config, "Velto_Phonetic"));
  EXPECT_EQ(config.layout, "Velto_Phonetic");
  EXPECT_TRUE(set_engine_layout(config, "velto_phonetic "));
  EXPECT_EQ(config.layout, "velto_phonetic ");
}

TEST_F(LayoutSetterTest, UserDirMustExistAndIsNotCreated) {
  EngineConfig config;
  const fs::path before = config.user_dir;
  EXPECT_FALSE(set_engine_user_dir(config, (dir_ / "missing").string()));
  EXPECT_EQ(config.user_dir, before);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_FALSE(set_engine_user_dir(config, ""));
  EXPECT_TRUE(set_engine_user_dir(config, tovk::os::path_to_utf8(dir_)));
  EXPECT_EQ(config.user_dir, dir_);

  // The path is UTF-8 text, whatever the system's code page.
  const fs::path named = dir_ / tovk::os::path_from_utf8("Zoë আমি");
  fs::create_directories(named);
  EXPECT_TRUE(set_engine_user_dir(config, tovk::os::path_to_utf8(named)));
  EXPECT_EQ(config.user_dir, named);
}

TEST(EngineConfigDefaults, MatchTheDocumentedDefaults) {
  const EngineConfig c;
  EXPECT_TRUE(c.layout.empty());
  EXPECT_FALSE(c.include_typed_text || c.phonetic_suggestions || c.fixed_suggestions ||
               c.lone_kar_as_vowel || c.chandrabindu_after_kar || c.zwnj_before_u_kar ||
               c.reph_after_consonant || c.numpad_keys || c.kar_before_consonant || c.ansi_output);
  EXPECT_TRUE(c.smart_quotes);
}

} // namespace
} // namespace nuvak
