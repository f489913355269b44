// The pages tell the user how much of a long question or conversation reaches the AI service;
// the numbers they say must be the ones the native side keeps.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ai/followup.h"

namespace tovk {
namespace {

// The number the pages' message-limit.ts gives NAME.
unsigned long page_limit(const std::string &name) {
  std::ifstream in(TOVK_SOURCE_DIR "/ui/src/lib/message-limit.ts");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  std::smatch m;
  if (!std::regex_search(source, m, std::regex(name + R"( = (\d+);)")))
    return 0;
  return std::stoul(m[1].str());
}

TEST(PageLimits, TheLimitsThePagesShowAreTheOnesFollowUpsKeep) {
  EXPECT_EQ(page_limit("SENT_MESSAGE_CHARS"), ai::MAX_FOLLOWUP_MESSAGE_CHARS);
  EXPECT_EQ(page_limit("SENT_CONVERSATION_MESSAGES"), ai::MAX_FOLLOWUP_MESSAGES);
}

} // namespace
} // namespace tovk
