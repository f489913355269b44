#include "nuvak/engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/os.h"
#include "fixtures/key_codes.h"

namespace nuvak {
namespace {

namespace fs = std::filesystem;

using fixture::code_of;

TEST(CreateInputEngine, QirelAnswersOneForEveryKey) {
  EngineConfig config;
  ASSERT_TRUE(set_engine_layout(config, "qirel"));
  config.ansi_output = true;
  auto engine = create_input_engine(config);
  ASSERT_TRUE(engine.has_value()) << engine.error();
  config.ansi_output = false; // the engine keeps its own copy
  EXPECT_TRUE(engine->config().ansi_output);

  EXPECT_EQ(engine->press_key(code_of('a'), 0, 0), CandidateList::one("আ", true));
  EXPECT_EQ(engine->press_key(code_of('m'), 2, 3), CandidateList::one("আম", true));
  EXPECT_TRUE(engine->has_pending_input());
  engine->refresh_user_data();
  EXPECT_TRUE(engine->has_pending_input());
  engine->choose_candidate(0);
  EXPECT_FALSE(engine->has_pending_input());
  EXPECT_EQ(engine->press_key(code_of('i'), 0, 0), CandidateList::one("ই", true));
}

TEST(CreateInputEngine, PhoneticMethodOverAnEmptyUserFolderAnswersItsFirstKey) {
  const fs::path dir = fs::temp_directory_path() / ("nuvak_empty_" + std::to_string(tovk::os::process_id()));
  fs::create_directories(dir);
  EngineConfig config;
  ASSERT_TRUE(set_engine_layout(config, "velto_phonetic"));
  ASSERT_TRUE(set_engine_user_dir(config, dir.string()));
  auto engine = create_input_engine(config);
  ASSERT_TRUE(engine.has_value()) << engine.error();
  EXPECT_EQ(engine->press_key(code_of('a'), 0, 0), CandidateList::one("আ", false));
  EXPECT_TRUE(fs::is_empty(dir)) << "building and typing write no file";
  fs::remove_all(dir);
}

TEST(CreateInputEngine, UnusableLayoutFilesFailInOrder) {
  const fs::path dir = fs::temp_directory_path() / ("nuvak_engine_" + std::to_string(tovk::os::process_id()));
  fs::create_directories(dir);
  const struct {
    const char *name;
    const char *content; // nullptr: no file
    const char *error_part;
  } kCases[] = {
      {"missing.json", nullptr, "Could not read the layout file"},
      {"broken.json", "{\"layout\": {", "is not valid JSON"},
      {"nolayout.json", "{\"keys\": {}}", "has no \"layout\" object"},
      {"array.json", "[1, 2]", "has no \"layout\" object"},
      {"listlayout.json", "{\"layout\": [\"ক\"]}", "has no \"layout\" object"},
      {"number.json", "{\"layout\": {\"Key_k_Normal\": 5}}", "gives key \"Key_k_Normal\""},
  };
  for (const auto &c : kCases) {
    if (c.content)
      std::ofstream(dir / c.name, std::ios::binary) << c.content;
    EngineConfig config;
    config.layout = (dir / c.name).string();
    auto engine = create_input_engine(config);
    ASSERT_FALSE(engine.has_value()) << c.name;
    EXPECT_NE(engine.error().find(c.error_part), std::string::npos) << engine.error();
    EXPECT_NE(engine.error().find(c.name), std::string::npos) << "the error names the file";
  }
  // A folder passes the setter (it exists) but is no layout file.
  EngineConfig config;
  ASSERT_TRUE(set_engine_layout(config, dir.string()));
  EXPECT_FALSE(create_input_engine(config).has_value());
  fs::remove_all(dir);
}

TEST(CreateInputEngine, FixedLayoutFromFile) {
  const fs::path file =
      fs::temp_directory_path() / ("nuvak_layout_" + std::to_string(tovk::os::process_id()) + ".json");
  // A member given twice keeps its last value; other top-level members are ignored.
  std::ofstream(file, std::ios::binary)
      << R"({"name": "test", "layout": {"Key_k_Normal": "খ", "Key_k_Normal": "ক"}})";
  EngineConfig config;
  ASSERT_TRUE(set_engine_layout(config, file.string()));
  auto engine = create_input_engine(config);
  ASSERT_TRUE(engine.has_value()) << engine.error();
  EXPECT_EQ(engine->press_key(code_of('k'), 0, 0), CandidateList::one("ক", false));
  EXPECT_EQ(engine->press_backspace(false), CandidateList::empty());
  fs::remove(file);
}

} // namespace
} // namespace nuvak
