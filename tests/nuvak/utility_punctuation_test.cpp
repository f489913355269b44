#include "utility/punctuation.h"

#include <gtest/gtest.h>

#include <string>

namespace nuvak {
namespace {

TEST(SplitPunctuation, Cases) {
  const struct {
    std::string text;
    bool colon;
    std::string leading, middle, trailing;
  } kCases[] = {
      {"ami", false, "", "ami", ""},
      {"\"ami,\"", false, "\"", "ami", ",\""},
      {"(ami)", false, "(", "ami", ")"},
      {"ami:", false, "", "ami:", ""},
      {"ami:", true, "", "ami", ":"},
      {"ami:`", false, "", "ami", ":`"},
      {"ami`", false, "", "ami`", ""},
      {"ami.`", false, "", "ami", ".`"},
      {"ami``", false, "", "ami``", ""},
      {"...", false, "...", "", ""},
      {"", false, "", "", ""},
      {":", true, "", "", ":"},
      {"আমি।", true, "", "আমি", "।"},
      {"।ami।।", false, "।", "ami", "।।"},
      {"ami,`.", false, "", "ami", ",`."},
      {"$ami^", false, "", "$ami^", ""}, // not punctuation
      {"a\\", false, "", "a\\", ""},
      {"-ami", false, "-", "ami", ""},
      {"`", false, "", "`", ""},
  };
  for (const auto &c : kCases) {
    const SplitWord s = split_punctuation(c.text, c.colon);
    EXPECT_EQ(s.leading, c.leading) << c.text;
    EXPECT_EQ(s.middle, c.middle) << c.text;
    EXPECT_EQ(s.trailing, c.trailing) << c.text;
  }
}

TEST(SplitPunctuation, NeverCutsInsideACharacter) {
  // A lone continuation byte and a truncated sequence stay whole in the middle.
  const std::string text = std::string("\x80") + "ami\xE0\xA5" + ".";
  const SplitWord s = split_punctuation(text, false);
  EXPECT_EQ(std::string(s.leading) + std::string(s.middle) + std::string(s.trailing), text);
  EXPECT_EQ(s.trailing, ".");
}

TEST(CurlQuotes, LeadingOpensTrailingCloses) {
  std::string leading = "\"", trailing = ",\"";
  curl_quotes(leading, "ami", trailing);
  EXPECT_EQ(leading, "\u201C");
  EXPECT_EQ(trailing, ",\u201D");

  leading = "'";
  trailing = "'";
  curl_quotes(leading, "ami", trailing);
  EXPECT_EQ(leading, "\u2018");
  EXPECT_EQ(trailing, "\u2019");

  leading = "\"'(";
  trailing = "'\"'";
  curl_quotes(leading, "x", trailing);
  EXPECT_EQ(leading, "\u201C\u2018(");
  EXPECT_EQ(trailing, "\u2019\u201D\u2019");
}

TEST(CurlQuotes, EmptyMiddleKeepsStraightQuotes) {
  std::string leading = "\"'", trailing;
  curl_quotes(leading, "", trailing);
  EXPECT_EQ(leading, "\"'");
}

} // namespace
} // namespace nuvak
