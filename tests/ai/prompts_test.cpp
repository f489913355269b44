// The built-in prompt table and the choice of a transform's system prompt.
#include "ai/prompts.h"

#include <gtest/gtest.h>

namespace tovk::ai {
namespace {

const PromptTable &defaults() {
  static const PromptTable table = default_prompts();
  return table;
}

std::string built_in(const std::string &key) {
  return defaults().at(key);
}

TEST(PromptTable, HoldsTheFourteenKeysAndNoChat) {
  const auto &t = defaults();
  EXPECT_EQ(t.size(), 14u);
  for (const char *key :
       {"context_anchor", "general_anchor", "polish", "humanize", "formalize", "informalize",
        "expand", "contract", "translate_bn", "explain", "email_writer", "prompt_engineer_ide",
        "prompt_engineer_general", "prompt_engineer_concise"})
    EXPECT_TRUE(t.contains(key)) << key;
  EXPECT_FALSE(t.contains("chat"));
  for (const auto &[key, text] : t)
    EXPECT_FALSE(text.empty()) << key;

  const auto value = default_prompts_value();
  EXPECT_EQ(value.size(), 14u);
  EXPECT_EQ(value["polish"], built_in("polish"));
}

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xC0) != 0x80;
  return n;
}

// Every built-in text has its stated size, in bytes and in characters; a prompt written
// out from a description that lost or gained guidance shows up here.
TEST(PromptTable, EveryTextHasItsByteAndCharacterCount) {
  const struct {
    std::string_view key;
    std::size_t bytes;
    std::size_t chars;
  } kCases[] = {
      {"context_anchor", 974, 970},
      {"general_anchor", 349, 349},
      {"polish", 220, 220},
      {"humanize", 1957, 1789},
      {"formalize", 286, 286},
      {"informalize", 252, 250},
      {"expand", 354, 354},
      {"contract", 175, 175},
      {"translate_bn", 315, 313},
      {"explain", 187, 187},
      {"email_writer", 805, 805},
      {"prompt_engineer_ide", 1369, 1365},
      {"prompt_engineer_general", 809, 809},
      {"prompt_engineer_concise", 506, 506},
  };
  for (const auto &c : kCases) {
    const std::string text = built_in(std::string(c.key));
    EXPECT_EQ(text.size(), c.bytes) << c.key;
    EXPECT_EQ(code_points(text), c.chars) << c.key;
  }
  EXPECT_EQ(EN_TO_BN_PROMPT.size(), 393u);
  EXPECT_EQ(CHAT_DEFAULT_PROMPT.size(), 88u);
  EXPECT_EQ(CHAT_DEFAULT_PROMPT,
            "You are a helpful, concise AI assistant. Provide direct answers to the user's "
            "questions.");
}

// The ide prompt's five sections, each a level-two heading line, in order.
TEST(PromptTable, IdePromptHasItsFiveSections) {
  const std::string ide = built_in("prompt_engineer_ide");
  std::size_t at = 0;
  for (std::string_view heading :
       {"\n## Problem\n", "\n## Current Behavior (only if reporting a bug)\n",
        "\n## Expected Behavior\n", "\n## Action Items\n", "\n## Constraints\n"}) {
    const std::size_t found = ide.find(heading, at);
    ASSERT_NE(found, std::string::npos) << heading;
    at = found + heading.size();
  }
  EXPECT_TRUE(ide.ends_with("- Output ONLY the structured prompt."));
}

TEST(PromptTable, AnchorsEndInOneEmptyLineAndStylePromptsAreBare) {
  for (const char *anchor : {"general_anchor", "context_anchor"}) {
    const auto text = built_in(anchor);
    EXPECT_TRUE(text.ends_with("\n\n")) << anchor;
    EXPECT_FALSE(text.ends_with("\n\n\n")) << anchor;
  }
  EXPECT_TRUE(built_in("general_anchor").starts_with("STRICT RULES:\n- "));
  EXPECT_TRUE(built_in("context_anchor").starts_with("CONTEXT ANCHORING — CRITICAL:\n"));
  EXPECT_TRUE(built_in("prompt_engineer_ide").starts_with("You are an elite Prompt Architect"));
  EXPECT_NE(built_in("humanize")
                .find("A separate user message contains a deterministic issue "
                      "report."),
            std::string::npos);
  EXPECT_TRUE(EN_TO_BN_PROMPT.starts_with("You are a real-time English-to-Bangla interpreter."));
}

TEST(SystemPrompt, JoinsAnchorAndModePrompt) {
  const std::string general = built_in("general_anchor");
  const std::string context = built_in("context_anchor");
  const struct {
    TransformMode mode;
    std::string_view style;
    CustomPrompts custom;
    std::string expected;
  } kCases[] = {
      {TransformMode::polish, "ide", {}, general + built_in("polish")},
      {TransformMode::email_writer, "ide", {}, general + built_in("email_writer")},
      // An empty override still wins.
      {TransformMode::polish, "ide", {{"polish", ""}}, general},
      {TransformMode::expand, "ide", {{"general_anchor", ""}}, built_in("expand")},
      {TransformMode::contract, "ide", {{"general_anchor", "A:"}, {"contract", "C"}}, "A:C"},
      // Overrides of other keys change nothing.
      {TransformMode::explain,
       "ide",
       {{"polish", "x"}, {"context_anchor", "y"}},
       general + built_in("explain")},
      {TransformMode::chat, "ide", {}, std::string(CHAT_DEFAULT_PROMPT)},
      {TransformMode::chat, "ide", {{"general_anchor", ""}}, std::string(CHAT_DEFAULT_PROMPT)},
      {TransformMode::chat, "ide", {{"chat", "Talk."}}, general + "Talk."},
      {TransformMode::prompt_engineer, "ide", {}, context + built_in("prompt_engineer_ide")},
      {TransformMode::prompt_engineer,
       "general",
       {},
       context + built_in("prompt_engineer_general")},
      {TransformMode::prompt_engineer,
       "concise",
       {},
       context + built_in("prompt_engineer_concise")},
      // The style is compared exactly; unknown styles fall back to the ide prompt.
      {TransformMode::prompt_engineer, "Concise", {}, context + built_in("prompt_engineer_ide")},
      {TransformMode::prompt_engineer, "", {}, context + built_in("prompt_engineer_ide")},
      {TransformMode::prompt_engineer,
       "Concise",
       {{"prompt_engineer_Concise", "mine"}},
       context + "mine"},
      {TransformMode::prompt_engineer,
       "general",
       {{"prompt_engineer_ide", "unused"}},
       context + built_in("prompt_engineer_general")},
      {TransformMode::prompt_engineer,
       "ide",
       {{"context_anchor", "CTX "}, {"general_anchor", "G"}},
       "CTX " + built_in("prompt_engineer_ide")},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(system_prompt_for_mode(c.mode, c.style, c.custom), c.expected)
        << transform_mode_name(c.mode) << " / " << c.style;
  EXPECT_EQ(system_prompt_for_mode(TransformMode::polish, "ide", {}).size(), 569u);
}

} // namespace
} // namespace tovk::ai
