// The user's own input source is remembered while typing holds the framework's, kept on
// disk for a program that is killed, and something is always given back.
#include "host/user_input_source.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace tovk::host {
namespace {

namespace fs = std::filesystem;

class UserInputSourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tovk-source-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file() const { return dir_ / "input-source-before-typing"; }
  fs::path dir_;
};

TEST_F(UserInputSourceTest, GivesBackTheSourceSeenLastThatIsNotOurs) {
  UserInputSource source("tovra", file());
  source.seen("xkb:us::eng");
  source.seen("m17n:ru:kbd");
  source.seen("tovra");
  source.seen("");
  EXPECT_EQ(source.to_give_back({}), "m17n:ru:kbd");
}

TEST_F(UserInputSourceTest, AKilledRunsSourceIsGivenBackByTheNextAndThenForgotten) {
  {
    UserInputSource run("tovra", file());
    run.seen("m17n:ru:kbd");
    run.taking();
    EXPECT_TRUE(run.keeps_one());
  } // killed: nothing given back
  UserInputSource next("tovra", file());
  EXPECT_TRUE(next.keeps_one());
  next.seen(""); // the daemon lost its source with the killed program's engine
  EXPECT_EQ(next.to_give_back({}), "m17n:ru:kbd");
  next.given_back();
  EXPECT_FALSE(next.keeps_one());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(UserInputSource("tovra", file()).keeps_one());
}

TEST_F(UserInputSourceTest, ARunThatSawNoSourceKeepsWhatAnEarlierRunLeft) {
  {
    UserInputSource run("tovra", file());
    run.seen("m17n:ru:kbd");
    run.taking();
  }
  UserInputSource next("tovra", file());
  next.taking(); // typing on again before the daemon reported anything
  EXPECT_EQ(UserInputSource("tovra", file()).to_give_back({}), "m17n:ru:kbd");
}

TEST_F(UserInputSourceTest, TheFrameworkIsNeverLeftWithoutASource) {
  UserInputSource source("tovra", std::nullopt);
  const std::vector<std::string> preload{"tovra", "xkb:de::ger"};
  EXPECT_EQ(source.to_give_back(preload), "xkb:de::ger");
  EXPECT_EQ(source.to_give_back({}), "xkb:us::eng");
}

} // namespace
} // namespace tovk::host
