#include "host/linux/app_origin.h"

#include <array>

#include <gtest/gtest.h>

namespace tovk::host::linux_host {
namespace {

TEST(AppOrigin, AcceptsOnlyTheEmbeddedOrigin) {
  const struct {
    std::string_view uri;
    bool app;
  } kCases[] = {
      {"tovk://localhost", true},
      {"tovk://localhost/", true},
      {"tovk://localhost/#/quick-ask", true},
      {"tovk://localhost?x=1", true},
      {"tovk://localhost.evil.example/", false},
      {"tovk://localhostx/", false},
      {"tovk://other/", false},
      {"https://localhost/", false},
      {"http://tovk://localhost/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(is_app_uri(c.uri), c.app) << c.uri;
}

TEST(AppOrigin, WindowRoutesBecomeAppUrls) {
  EXPECT_EQ(app_url("/"), "tovk://localhost/");
  EXPECT_EQ(app_url("/#/quick-ask"), "tovk://localhost/#/quick-ask");
  EXPECT_EQ(app_url("#/tovk-bar"), "tovk://localhost/#/tovk-bar");
}

TEST(AppOrigin, FindsEmbeddedFilesWithTheirTypes) {
  const std::array<embed::File, 4> files{{
      {"index.html", "<!doctype html>"},
      {"assets/index.js", "export {}"},
      {"assets/inter-latin-400-normal.woff2", "wOF2"},
      {"bridge/shim.js", "(()=>{})()"},
  }};
  const struct {
    std::string_view path;
    std::string_view data; // empty: not found
    std::string_view mime;
  } kCases[] = {
      {"/", "<!doctype html>", "text/html"},
      {"", "<!doctype html>", "text/html"},
      {"/index.html", "<!doctype html>", "text/html"},
      // Module scripts load only with a JavaScript type.
      {"/assets/index.js", "export {}", "text/javascript"},
      {"/assets/inter-latin-400-normal.woff2", "wOF2", "font/woff2"},
      {"/assets/missing.js", "", ""},
      {"/assets/", "", ""},
      {"/../index.html", "", ""},
      {"/assets/../index.html", "", ""},
      {"/ASSETS/index.js", "", ""},
  };
  for (const auto &c : kCases) {
    auto found = find_asset(files, c.path);
    if (c.data.empty()) {
      EXPECT_FALSE(found.has_value()) << c.path;
      continue;
    }
    ASSERT_TRUE(found.has_value()) << c.path;
    EXPECT_EQ(found->data, c.data) << c.path;
    EXPECT_EQ(found->mime_type, c.mime) << c.path;
  }
}

TEST(AppOrigin, MimeTypesByExtension) {
  EXPECT_EQ(mime_type_for("assets/index.css"), "text/css");
  EXPECT_EQ(mime_type_for("a/b.svg"), "image/svg+xml");
  EXPECT_EQ(mime_type_for("font.ttf"), "font/ttf");
  EXPECT_EQ(mime_type_for("dir.js/README"), "application/octet-stream");
  EXPECT_EQ(mime_type_for("archive.tar.gz"), "application/octet-stream");
}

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
}

} // namespace
} // namespace tovk::host::linux_host
