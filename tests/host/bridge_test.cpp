#include "host/bridge.h"

#include <gtest/gtest.h>

namespace tovk::host {
namespace {

TEST(CommandMessage, DecodesNameAndArguments) {
  auto call = decode_command("main", R"({"cmd":"transform_text","args":{"inputText":"hi"}})");
  ASSERT_TRUE(call.has_value()) << call.error();
  EXPECT_EQ(call->window_label, "main");
  EXPECT_EQ(call->command, "transform_text");
  EXPECT_EQ(call->args, nlohmann::json({{"inputText", "hi"}}));

  for (std::string_view no_args : {R"({"cmd":"ping"})", R"({"cmd":"ping","args":null})"}) {
    auto bare = decode_command("quick-ask", no_args);
    ASSERT_TRUE(bare.has_value()) << no_args;
    EXPECT_TRUE(bare->args.is_object() && bare->args.empty()) << no_args;
  }
}

TEST(CommandMessage, RefusesMalformedMessagesWithATextForThePage) {
  const struct {
    std::string_view message;
    std::string_view error_start;
  } kCases[] = {
      {"not json", "The command message is not valid JSON: "},
      {R"(["ping"])", "The command message is not an object."},
      {R"({"args":{}})", "The command message has no command name."},
      {R"({"cmd":""})", "The command message has no command name."},
      {R"({"cmd":7})", "The command message has no command name."},
      {R"({"cmd":"ping","args":[1]})", "The command arguments are not an object."},
      {R"({"cmd":"ping","args":"x"})", "The command arguments are not an object."},
  };
  for (const auto &c : kCases) {
    auto call = decode_command("main", c.message);
    ASSERT_FALSE(call.has_value()) << c.message;
    EXPECT_TRUE(call.error().starts_with(c.error_start)) << c.message << " → " << call.error();
  }
}

TEST(CommandMessage, AnswersAreOkOrErrorObjects) {
  EXPECT_EQ(encode_answer(nlohmann::json("pong")), R"({"ok":"pong"})");
  EXPECT_EQ(encode_answer(nlohmann::json(nullptr)), R"({"ok":null})");
  EXPECT_EQ(encode_answer(std::unexpected(std::string("Command x not found"))),
            R"({"error":"Command x not found"})");
  // A stray invalid byte in a result must not lose the whole answer.
  EXPECT_EQ(encode_answer(nlohmann::json(std::string("a\xff"))), "{\"ok\":\"a\xEF\xBF\xBD\"}");
  // Records reach the page in their field order, not sorted.
  EXPECT_EQ(encode_answer(AnswerValue::parse(R"({"zeta":1,"alpha":2})")),
            R"({"ok":{"zeta":1,"alpha":2}})");
}

} // namespace
} // namespace tovk::host
