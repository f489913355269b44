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

} // namespace
} // namespace tovk::host::linux_host
