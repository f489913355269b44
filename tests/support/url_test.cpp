#include <gtest/gtest.h>

#include "support/url.h"

namespace tovk::url {
namespace {

TEST(Url, ParsesAndSerialisesLikeTheUrlStandard) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"HTTP://EXAMPLE.com", "http://example.com/"},
      {"http://example.com:80/a", "http://example.com/a"},
      {"https://e.com:443", "https://e.com/"},
      {"https://e.com:0443/", "https://e.com/"},
      {"https://e.com:8443/", "https://e.com:8443/"},
      {"http://e.com:/x", "http://e.com/x"},
      {"http:///e.com//a", "http://e.com//a"},
      {"http://e.com\\a\\b", "http://e.com/a/b"},
      {"http://e.com/a/./b/../c", "http://e.com/a/c"},
      {"http://e.com/a/%2E%2e/b/.", "http://e.com/b/"},
      {"http://e.com/..", "http://e.com/"},
      {"http://e.com?x#y", "http://e.com/?x#y"},
      {"http://us@er:p@e.com/", "http://us%40er:p@e.com/"},
      {"http://u:@e.com/", "http://u@e.com/"},
      {"http://%41.com/", "http://a.com/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://3232235521/", "http://192.168.0.1/"},
      {"http://010.0.0.1./", "http://8.0.0.1/"},
      {"http://[::1]/", "http://[::1]/"},
      {"http://[0:0:0:0:0:0:0:1]:8080", "http://[::1]:8080/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:2:0:3:0:4:0]/", "http://[1:0:2:0:3:0:4:0]/"},
      {"http://[::FFFF:1.2.3.4]/", "http://[::ffff:102:304]/"},
      {"http://e.com/\u00e4{}?\u00fc'#\u00f6`", "http://e.com/%C3%A4%7B%7D?%C3%BC%27#%C3%B6%60"},
      {"http://e.com/%zz?a=%7e", "http://e.com/%zz?a=%7e"},
  };
  for (const auto &c : cases) {
    const auto url = parse_url(c.in);
    ASSERT_TRUE(url.has_value()) << c.in;
    EXPECT_EQ(serialize_url(*url), c.out) << c.in;
  }
}

TEST(Url, RefusesWhatTheStandardRefuses) {
  const std::string_view cases[] = {
      "ftp://e.com/",
      "http://",
      "http://e.com:99999/",
      "http://e.com:8x/",
      "http://user@/",
      "http://a b/",
      "http://e%2fx.com/",
      "http://1.2.3.4.5/",
      "http://1.2.3.256/",
      "http://[::1/",
      "http://[1::2::3]/",
      "http://[::1.2.3]/",
      // Malformed punycode labels.
      "http://xn--cm/",
      "http://xn--/",
      "http://xn--a/",
      "http://a.xn--zz/",
      "http://XN--cm/",
      "http://\u00e4.xn--zz/",
      "example.com",
      "http://a^b/",
  };
  for (auto in : cases)
    EXPECT_FALSE(parse_url(in).has_value()) << in;
}

TEST(Url, InternationalisedDomainsAreCheckedAndKeptAsWritten) {
  const struct {
    std::string_view in, host, out;
  } cases[] = {
      {"http://\u00e4.de/", "xn--4ca.de", "http://\u00e4.de/"},
      {"http://e%C3%A4.de/", "xn--e-0fa.de", "http://e%C3%A4.de/"},
      {"https://B\u00dcCHER.de/?q", "xn--bcher-kva.de", "https://B\u00dcCHER.de/?q"},
      {"https://\u0989\u09a6\u09be\u09b9\u09b0\u09a3.\u09ac\u09be\u0982\u09b2\u09be/x",
       "xn--d5b6ci4b4b3a.xn--54b7fta0cc",
       "https://\u0989\u09a6\u09be\u09b9\u09b0\u09a3.\u09ac\u09be\u0982\u09b2\u09be/x"},
      // Punycode written in ASCII is checked, then kept in the standard's lower case.
      {"http://xn--BCHER-KVA.de/", "xn--bcher-kva.de", "http://xn--bcher-kva.de/"},
      {"http://xn--54b7fta0cc/", "xn--54b7fta0cc", "http://xn--54b7fta0cc/"},
  };
  for (const auto &c : cases) {
    const auto url = parse_url(c.in);
    ASSERT_TRUE(url.has_value()) << c.in;
    EXPECT_EQ(url->host, c.host) << c.in;
    EXPECT_EQ(serialize_url(*url), c.out) << c.in;
  }
}

// An ASCII label reads the same beside an internationalised one as on its own (the
// standard's parser sets no hyphen or length rule for it); the rules IDNA2008 sets for
// internationalised labels still hold for those.
TEST(Url, AsciiLabelsReadTheSameBesideInternationalisedOnes) {
  const std::string long_label(64, 'a');
  const struct {
    std::string in, host;
  } cases[] = {
      {"http://\u00e4.ab--c/", "xn--4ca.ab--c"},
      {"http://AB--C.\u00e4/", "ab--c.xn--4ca"},
      {"http://xn--4ca.-a/", "xn--4ca.-a"},
      {"http://a-.\u00e4./", "a-.xn--4ca."},
      {"http://\u00e4\u3002ab--c/", "xn--4ca.ab--c"},
      {"http://\u00e4.." + long_label + "/", "xn--4ca.." + long_label},
  };
  for (const auto &c : cases) {
    const auto url = parse_url(c.in);
    ASSERT_TRUE(url.has_value()) << c.in;
    EXPECT_EQ(url->host, c.host) << c.in;
  }
  for (std::string_view label : {"ab--c", "-a", "a-", ""})
    EXPECT_TRUE(parse_url("http://b." + std::string(label) + "/")) << label;
  for (std::string_view in : {"http://-\u00e4.de/", "http://\u00e4-.de/", "http://\u00e4b--c.de/"})
    EXPECT_FALSE(parse_url(in)) << in;
}

TEST(Url, FormUrlencodedPairs) {
  EXPECT_EQ(parse_form_urlencoded("a=1&&b=%20+c&d&=e&f=x=y"),
            (FormPairs{{"a", "1"}, {"b", "  c"}, {"d", ""}, {"", "e"}, {"f", "x=y"}}));
  EXPECT_EQ(parse_form_urlencoded("%FF=%"), (FormPairs{{"\uFFFD", "%"}}));
  EXPECT_EQ(parse_form_urlencoded(""), FormPairs{});
  EXPECT_EQ(serialize_form_urlencoded({{"a b", "x/y*-._~"}, {"\u00e4", ""}}),
            "a+b=x%2Fy*-._%7E&%C3%A4=");
}

} // namespace
} // namespace tovk::url
