// The pages tell the user how much of a long question reaches the AI service; the number they
// say must be the one the native side keeps.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ai/followup.h"

namespace tovk {
namespace {

TEST(PageLimits, TheSentLengthThePagesShowIsTheOneFollowUpsKeep) {
  std::ifstream in(TOVK_SOURCE_DIR "/ui/src/lib/message-limit.ts");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(source, m, std::regex(R"(SENT_MESSAGE_CHARS = (\d+);)")))
      << "no SENT_MESSAGE_CHARS in message-limit.ts";
  EXPECT_EQ(std::stoul(m[1].str()), ai::MAX_FOLLOWUP_MESSAGE_CHARS);
}

} // namespace
} // namespace tovk
