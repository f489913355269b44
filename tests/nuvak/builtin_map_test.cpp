// The quick reader of the built-in JSON maps gives what the general reader gives.
#include "data/suffix_autocorrect_p.h"
#include "utility/string_map.h"

#include <gtest/gtest.h>

namespace nuvak {
namespace {

TEST(BuiltinMapReader, AgreesWithTheGeneralReader) {
  const std::string_view cases[] = {
      "{}",
      " \r\n{ } \n",
      R"({"a":"b","c":""})",
      "{\r\n  \"brb\": \"ekTu pore aschi\",\r\n  \"OK\": \"Oke\"\r\n}\r\n",
      R"({"a":"1","b":"2","a":"3"})",  // the later member wins
      R"({"a":"\u0041\"","b\\":"x"})", // escapes: the general reader
      R"({"e":"ে","ক":"খ"})",          // beyond ASCII: the general reader
      "{\"t\":\"a\tb\"}",              // a raw tab is no JSON: both refuse
  };
  for (std::string_view json : cases) {
    const auto general = parse_string_map(json);
    if (!general)
      continue;
    EXPECT_EQ(detail::parse_builtin_map("test map", json), *general) << json;
  }
}

TEST(BuiltinMapReaderDeathTest, NearlyPlainButBrokenDataStopsTheProcess) {
  for (std::string_view json : {R"({"a":"b",})", R"({"a":"b"} x)", R"({"a" "b"})", R"({"a":"b")"})
    EXPECT_DEATH(detail::parse_builtin_map("test map", json), "Built-in test map is broken")
        << json;
}

} // namespace
} // namespace nuvak
