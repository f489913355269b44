#include "support/store.h"

#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "fakes/temp_data_dir.h"
#include "support/json_read.h"
#include "support/log.h"
#include "support/paths.h"

namespace tovk::store {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path &p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class StoreTest : public ::testing::Test {
protected:
  void SetUp() override { root_ = testing::use_temp_data_dir("tovk-store", clock_); }
  void TearDown() override { testing::drop_temp_data_dir(root_); }
  fs::path file(std::string_view name) const { return root_ / "com.tovk.app" / name; }
  void write(std::string_view name, std::string_view text) {
    fs::create_directories(file(name).parent_path());
    std::ofstream(file(name)) << text;
  }

  fs::path root_;
  rt::ManualClock clock_;
};

TEST_F(StoreTest, EveryOpenerSharesOneInstance) {
  auto a = open_store("settings.json");
  auto b = open_store("settings.json");
  auto other = open_store("window-state.json");
  ASSERT_TRUE(a && b && other);
  EXPECT_EQ(a->get(), b->get());
  EXPECT_NE(a->get(), other->get());
  (*a)->set("theme", "dark");
  EXPECT_EQ((*b)->get("theme"), Value("dark"));
  EXPECT_EQ((*other)->get("theme"), std::nullopt);
  EXPECT_EQ((*a)->file(), file("settings.json"));
}

TEST_F(StoreTest, LoadsAnExistingFileAndWritesItBackWhole) {
  write("settings.json", R"({"theme":"light","history":[{"b":1,"a":2}],"n":0.30000001192092896})");
  auto s = open_store("settings.json");
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ((*s)->get("theme"), Value("light"));
  EXPECT_EQ((*s)->keys(), (std::vector<std::string>{"history", "n", "theme"}));
  EXPECT_TRUE((*s)->has("n"));
  EXPECT_FALSE((*s)->has_unsaved_changes());
  EXPECT_TRUE((*s)->remove("theme"));
  EXPECT_FALSE((*s)->remove("theme"));
  ASSERT_TRUE((*s)->save());
  auto back = json::parse_json_text(slurp(file("settings.json")));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(
      *back,
      json::parse_json_text(R"({"history":[{"a":2,"b":1}],"n":0.30000001192092896})").value());
  EXPECT_NE(slurp(file("settings.json")).find("0.30000001192092896"), std::string::npos);
}

TEST_F(StoreTest, SavesOnceShortlyAfterTheLastChange) {
  auto s = *open_store("settings.json");
  s->set("a", 1);
  clock_.advance(std::chrono::milliseconds(60));
  s->set("b", 2); // pushes the save back
  clock_.advance(std::chrono::milliseconds(60));
  EXPECT_FALSE(fs::exists(file("settings.json")));
  EXPECT_EQ(clock_.pending(), 1u);
  clock_.advance(std::chrono::milliseconds(40));
  ASSERT_TRUE(fs::exists(file("settings.json")));
  EXPECT_FALSE(s->has_unsaved_changes());
  EXPECT_EQ(json::parse_json_text(slurp(file("settings.json"))).value(),
            json::parse_json_text(R"({"a":1,"b":2})").value());
  EXPECT_EQ(clock_.pending(), 0u);
}

TEST_F(StoreTest, AnExplicitSaveCancelsThePendingOne) {
  auto s = *open_store("settings.json");
  s->set("a", 1);
  ASSERT_TRUE(s->save());
  EXPECT_EQ(clock_.pending(), 0u);
  fs::remove(file("settings.json"));
  clock_.advance(std::chrono::seconds(1));
  EXPECT_FALSE(fs::exists(file("settings.json")));
}

TEST_F(StoreTest, FlushWritesOnlyStoresWithChanges) {
  auto a = *open_store("settings.json");
  auto b = *open_store("window-state.json");
  a->set("x", true);
  ASSERT_TRUE(flush_all_stores());
  EXPECT_TRUE(fs::exists(file("settings.json")));
  EXPECT_FALSE(fs::exists(file("window-state.json")));
  EXPECT_FALSE(a->has_unsaved_changes());
}

TEST_F(StoreTest, AnUnreadableFileIsMovedAsideNotOverwritten) {
  const struct {
    std::string_view name, text;
  } kCases[] = {{"broken.json", "{\"theme\":"}, {"array.json", "[1,2]"}, {"empty.json", ""}};
  for (const auto &c : kCases) {
    write(c.name, c.text);
    log::Capture capture;
    auto s = open_store(c.name);
    ASSERT_TRUE(s) << c.name << ": " << s.error();
    EXPECT_TRUE((*s)->keys().empty()) << c.name;
    EXPECT_FALSE(fs::exists(file(c.name))) << c.name;
    const auto copies = testing::aside_copies(file(c.name));
    ASSERT_EQ(copies.size(), 1u) << c.name;
    EXPECT_EQ(slurp(copies[0]), c.text) << c.name;
    ASSERT_EQ(capture.records().size(), 1u) << c.name;
    EXPECT_EQ(capture.records()[0].level, log::Level::warn);
    EXPECT_EQ(capture.records()[0].target, "tovk_lib");
  }
}

// A hand-written settings file may be world-readable and hold the key: its copy is not.
TEST_F(StoreTest, TheCopyOfAnUnreadableFileIsOwnerOnly) {
  write("settings.json", R"({"groq_api_key":"gsk_secret",)");
  testing::make_readable_by_all(file("settings.json"));
  ASSERT_TRUE(open_store("settings.json"));
  const auto copies = testing::aside_copies(file("settings.json"));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(testing::is_owner_only(copies[0]));
  EXPECT_EQ(slurp(copies[0]), R"({"groq_api_key":"gsk_secret",)");
}

TEST_F(StoreTest, RepeatedKeysInTheFileKeepTheLast) {
  write("settings.json", R"({"theme":"light","theme":"dark"})");
  auto s = open_store("settings.json");
  ASSERT_TRUE(s);
  EXPECT_EQ((*s)->get("theme"), Value("dark"));
}

TEST_F(StoreTest, ReadFailuresAreErrors) {
  fs::create_directories(file("settings.json"));
  auto s = open_store("settings.json");
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().starts_with("Could not read ")) << s.error();
  EXPECT_TRUE(fs::is_directory(file("settings.json")));
}

// Every file below the test's root, with its contents.
std::map<fs::path, std::string> files_below(const fs::path &root) {
  std::map<fs::path, std::string> out;
  for (const auto &entry : fs::recursive_directory_iterator(root))
    out[entry.path()] = entry.is_regular_file() ? slurp(entry.path()) : "(folder)";
  return out;
}

// Only plain names, the same on every platform: none may reach a folder, a stream, a device
// or the settings file around the name the program uses for it.
TEST_F(StoreTest, OnlyPlainNamesAreStoresAndTheyIgnoreCase) {
  const struct {
    std::string_view name;
    std::string_view store; // "" when refused
  } cases[] = {
      {"settings.json", "settings.json"},
      {"window-state.json", "window-state.json"},
      {"ui_2.json", "ui_2.json"},
      {"SETTINGS.JSON", "settings.json"},
      {"Window-State.Json", "window-state.json"},
      {"console.json", "console.json"},
      {"com10.json", "com10.json"},
      {"a..b", "a..b"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {".settings.json", ""},
      {"../x.json", ""},
      {"a/b.json", ""},
      {"..\\..\\docs\\thesis.docx", ""},
      {"docs\\thesis.docx", ""},
      {"C:\\x.json", ""},
      {"C:x.json", ""},
      {"x.json:alt", ""},
      {"settings.json.", ""},
      {"settings.json..", ""},
      {"settings.json ", ""},
      {" settings.json", ""},
      {"settings json", ""},
      {"x.json::$DATA", ""},
      {"nul", ""},
      {"NUL.json", ""},
      {"con", ""},
      {"Con.txt", ""},
      {"prn.json", ""},
      {"aux", ""},
      {"com1", ""},
      {"COM9.json", ""},
      {"lpt1.json", ""},
      {"LPT0", ""},
      {"con..json", ""},
      {"CONIN$", ""},
      {"settin~1.jso", ""},
      {"x*.json", ""},
      {"x?.json", ""},
      {"<x>.json", ""},
      {"x|y", ""},
      {"\"x\".json", ""},
      {"t\tab.json", ""},
      {std::string_view("a\0b", 3), ""},
      {"s\xC3\xA9.json", ""},           // é
      {"\xEF\xBC\x8E\xEF\xBC\x8E", ""}, // fullwidth dots
  };
  // A document beside the data folder that a name from a page must not reach.
  const fs::path docs = root_ / "docs";
  fs::create_directories(docs);
  std::ofstream(docs / "thesis.docx") << "my thesis";
  write("settings.json", R"({"theme":"dark"})");
  const auto before = files_below(root_);

  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name));
    auto opened = open_store(c.name);
    if (c.store.empty()) {
      EXPECT_EQ(store_name(c.name).error(), "Invalid store name: " + std::string(c.name));
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error(), "Invalid store name: " + std::string(c.name));
      continue;
    }
    EXPECT_EQ(store_name(c.name), std::string(c.store));
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ((*opened)->name(), c.store);
    EXPECT_EQ((*opened)->file(), file(c.store));
    EXPECT_EQ(*opened, *open_store(c.store)) << "one store, whatever the case";
  }
  EXPECT_EQ(files_below(root_), before);
  EXPECT_EQ((*open_store("Settings.JSON"))->get("theme"), Value("dark"));
}

TEST_F(StoreTest, WriteFailuresAreErrorsAndKeepTheChanges) {
  auto s = open_store("settings.json");
  ASSERT_TRUE(s) << s.error();
  // The data folder's place is taken by a plain file, so no folder can be made there.
  std::ofstream(root_ / "com.tovk.app") << "x";
  (*s)->set("a", 1);
  auto r = (*s)->save();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Could not write " + file("settings.json").string() + ": "))
      << r.error();
  EXPECT_TRUE((*s)->has_unsaved_changes());
  EXPECT_EQ((*s)->get("a"), Value(1));
  EXPECT_FALSE(flush_all_stores());
}

TEST_F(StoreTest, OwnerOnlyFilesAreWrittenWithMode0600) {
  auto s = *open_store("settings.json");
  s->set_file_mode(files::FileMode::owner_only);
  s->set("groq_api_key", "k");
  ASSERT_TRUE(s->save());
  EXPECT_TRUE(testing::is_owner_only(file("settings.json")));
}

TEST_F(StoreTest, ConcurrentWritersAndSavesLoseNothing) {
  auto s = *open_store("settings.json");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        s->set("k" + std::to_string(t) + "_" + std::to_string(i), i);
        if (i % 10 == 0) {
          ASSERT_TRUE(s->save());
        }
      }
    });
  for (auto &t : threads)
    t.join();
  ASSERT_TRUE(s->save());
  auto back = json::parse_json_text(slurp(file("settings.json")));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), 200u);
}

TEST(StoreRealClock, DelayedSaveRunsOnTheRuntime) {
  const auto root = fs::temp_directory_path() / "tovk-store-real-clock";
  fs::remove_all(root);
  paths::set_base_dirs_for_tests(root, root);
  reset_stores_for_tests(nullptr);
  auto s = *open_store("settings.json");
  s->set("a", 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->has_unsaved_changes() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(s->has_unsaved_changes());
  EXPECT_TRUE(fs::exists(root / "com.tovk.app" / "settings.json"));
  reset_stores_for_tests(nullptr);
  paths::set_base_dirs_for_tests(std::nullopt, std::nullopt);
  fs::remove_all(root);
}

} // namespace
} // namespace tovk::store
