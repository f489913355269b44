#include "support/json_read.h"

#include <gtest/gtest.h>

namespace tovk::json {
namespace {

Value parse(std::string_view text) {
  auto v = parse_json_text(text);
  EXPECT_TRUE(v.has_value()) << text << ": " << v.error();
  return v ? *v : Value();
}

TEST(JsonDescribe, NamesWhatWasFound) {
  const struct {
    std::string_view json, described;
  } kCases[] = {
      {"null", "null"},
      {"5", "integer `5`"},
      {"-1", "integer `-1`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"1.5", "floating point `1.5`"},
      {"2.0", "floating point `2.0`"},
      {"1e20", "floating point `100000000000000000000.0`"},
      {"0.1", "floating point `0.1`"},
      {"-0.0", "floating point `-0.0`"},
      {"18446744073709551616", "floating point `18446744073709552000.0`"},
      {R"("abc")", R"(string "abc")"},
      {R"("a\"b\\c\nd\te\r")", R"(string "a\"b\\c\nd\te\r")"},
      {R"("\u0000\u001b\u007f")", R"(string "\0\u{1b}\u{7f}")"},
      {R"("ক্ষ")", "string \"ক\\u{9cd}ষ\""},
      {R"("বাংলা")", "string \"ব\\u{9be}ংল\\u{9be}\""},
      {"true", "boolean `true`"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto &c : kCases)
    EXPECT_EQ(describe(parse(c.json)), c.described) << c.json;
}

TEST(JsonDescribe, FloatsInShortestPlainDecimal) {
  const struct {
    double d;
    std::string_view text;
  } kCases[] = {{0.5, "0.5"},
                {2.0, "2.0"},
                {-125.0, "-125.0"},
                {1e-7, "0.0000001"},
                {0.30000001192092896, "0.30000001192092896"}};
  for (const auto &c : kCases)
    EXPECT_EQ(format_float(c.d), c.text);
  EXPECT_EQ(format_float32(0.3f), "0.3");
  EXPECT_EQ(format_float32(0.1f), "0.1");
  EXPECT_EQ(format_float32(1.0f), "1.0");
  EXPECT_EQ(format_float32(1e38f), "100000000000000000000000000000000000000.0");
}

TEST(JsonReaders, AcceptAndRefuseWithExactMessages) {
  auto msg = [](auto r) { return r ? std::string("ok") : r.error(); };
  EXPECT_EQ(msg(read_string(parse("5"))), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(msg(read_bool(parse("\"true\""))), "invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(msg(read_u32(parse("4294967295"))), "ok");
  EXPECT_EQ(msg(read_u32(parse("4294967296"))),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(msg(read_u32(parse("-1"))), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(msg(read_u32(parse("1.5"))), "invalid type: floating point `1.5`, expected u32");
  EXPECT_EQ(msg(read_u32(parse("2.0"))), "invalid type: floating point `2.0`, expected u32");
  EXPECT_EQ(msg(read_usize(parse("-3"))), "invalid value: integer `-3`, expected usize");
  EXPECT_EQ(msg(read_u64(parse("null"))), "invalid type: null, expected u64");
  EXPECT_EQ(msg(read_i32(parse("-2147483648"))), "ok");
  EXPECT_EQ(msg(read_i32(parse("2147483648"))),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(msg(read_f32(parse("\"0.7\""))), "invalid type: string \"0.7\", expected f32");
  EXPECT_EQ(msg(read_f64(parse("[]"))), "invalid type: sequence, expected f64");

  EXPECT_EQ(*read_f64(parse("7")), 7.0);
  EXPECT_EQ(*read_f64(parse("-1")), -1.0);
  EXPECT_TRUE(std::isinf(*read_f32(parse("1e39"))));
  EXPECT_EQ(*read_f32(parse("0.3")), 0.3f);

  auto strings = [](const Value &v) { return read_vector<std::string>(v, read_string); };
  EXPECT_EQ(msg(strings(parse(R"(["polish",3])"))), "invalid type: integer `3`, expected a string");
  EXPECT_EQ(msg(strings(parse(R"("polish")"))),
            "invalid type: string \"polish\", expected a sequence");
  auto map = [](const Value &v) { return read_map<std::string>(v, read_string); };
  EXPECT_EQ(msg(map(parse(R"({"polish":"x","expand":5})"))),
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(msg(map(parse("[]"))), "invalid type: sequence, expected a map");
  auto opt = [](const Value &v) { return read_optional<std::string>(v, read_string); };
  EXPECT_EQ(*opt(parse("null")), std::nullopt);
  EXPECT_EQ(*opt(parse("\"x\"")), "x");
}

TEST(JsonParse, ReadsNumbersStringsAndNesting) {
  const Value v =
      parse(R"( {"u":5,"i":-7,"f":2.5,"e":1E2,"s":"a\u00e9\ud83d\ude00/","n":[null,true,{}]} )");
  EXPECT_TRUE(v["u"].is_number_unsigned());
  EXPECT_TRUE(v["i"].is_number_integer() && !v["i"].is_number_unsigned());
  EXPECT_TRUE(v["f"].is_number_float());
  EXPECT_TRUE(v["e"].is_number_float());
  EXPECT_EQ(v["s"], "aé😀/");
  EXPECT_EQ(v["n"].size(), 3u);
  EXPECT_TRUE(parse("-0").is_number_unsigned());
  EXPECT_TRUE(parse("18446744073709551616").is_number_float());
}

TEST(JsonParse, RefusesBadTextWithPositions) {
  const struct {
    std::string_view text, error;
  } kCases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  x", "expected value at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"\n\ntru", "EOF while parsing a value at line 3 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 8"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
  };
  for (const auto &c : kCases) {
    auto r = parse_json_text(c.text);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
  EXPECT_FALSE(parse_json_text(std::string(200, '[') + std::string(200, ']')).has_value());
}

TEST(JsonParse, OutsideInputIsBoundedInDepthWhicheverParserReadsIt) {
  const auto nested = [](int levels, std::string_view inner = "") {
    return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
  };
  const std::string too_deep = "recursion limit exceeded at line 1 column 129";
  EXPECT_TRUE(parse_json_text(nested(MAX_JSON_DEPTH)).has_value());
  EXPECT_EQ(parse_json_text(nested(MAX_JSON_DEPTH + 1)).error(), too_deep);
  EXPECT_EQ(json_depth_error(nested(MAX_JSON_DEPTH)), std::nullopt);
  EXPECT_EQ(json_depth_error(nested(MAX_JSON_DEPTH + 1)), too_deep);
  EXPECT_EQ(json_depth_error(nested(100'000)), too_deep);
  // Brackets inside strings, escaped quotes included, are text.
  EXPECT_EQ(json_depth_error(nested(MAX_JSON_DEPTH, R"("\"[[[{{{")")), std::nullopt);
  EXPECT_EQ(json_depth_error("{\n\"a\":" + nested(MAX_JSON_DEPTH) + "}"),
            "recursion limit exceeded at line 2 column 132");

  auto ordered = parse_bounded_json<nlohmann::ordered_json>(R"({"z":1,"a":[2]})");
  ASSERT_TRUE(ordered);
  EXPECT_EQ(ordered->dump(), R"({"z":1,"a":[2]})");
  auto deep = parse_bounded_json<nlohmann::json>(nested(10'000));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().fault, JsonFault::too_deep);
  EXPECT_EQ(deep.error().message, too_deep);
  auto broken = parse_bounded_json<nlohmann::json>("{oops");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().fault, JsonFault::syntax);
}

TEST(JsonParse, TheBoundedParseReadsTheWholeTextAsTheUnboundedOneDoes) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"{\"a\":1}"sv, true},   {" [1,2] \n\t"sv, true},
      {"{}\0"sv, false},       {"{\"a\":1}\0{\"b\":2}"sv, false},
      {"1\0garbage"sv, false}, {"\"ab\0cd\""sv, false}, // a raw NUL inside a string
      {"\0"sv, false},         {"{} x"sv, false},
      {"{}}"sv, false},        {"[1] [2]"sv, false},
      {"truex"sv, false},      {""sv, false},
  };
  for (const auto &c : cases) {
    const std::string shown = nlohmann::json(std::string(c.text)).dump();
    EXPECT_EQ(parse_json_text(c.text).has_value(), c.valid) << shown;
    EXPECT_EQ(parse_bounded_json<nlohmann::json>(c.text).has_value(), c.valid) << shown;
    auto ordered = parse_bounded_json<nlohmann::ordered_json>(c.text);
    EXPECT_EQ(ordered.has_value(), c.valid) << shown;
    if (!ordered) {
      EXPECT_EQ(ordered.error().fault, JsonFault::syntax) << shown;
    }
  }
}

TEST(JsonParse, RepeatedKeysAreRefusedOrTheLastWins) {
  EXPECT_EQ(parse_json_text(R"({"a":{"id":1,"id":2}})").error(), "duplicate field `id`");
  auto v = parse_json_text(R"({"id":1,"id":2})", DuplicateKeys::keep_last);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["id"], 2);
}

struct Pair {
  std::string name;
  std::uint32_t count = 7;
  std::optional<std::string> note;
};

std::expected<Pair, std::string> read_pair(const Value &v) {
  Pair p;
  const RecordField fields[] = {field("name", p.name, read_string),
                                field("count", p.count, read_u32, false),
                                optional_field("note", p.note, read_string)};
  if (auto r = read_record(v, "Pair", fields); !r)
    return std::unexpected(r.error());
  return p;
}

TEST(JsonRecord, ObjectAndArrayShapes) {
  auto ok = read_pair(parse(R"({"note":null,"name":"x","extra":[1]})"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->name, "x");
  EXPECT_EQ(ok->count, 7u);
  EXPECT_EQ(ok->note, std::nullopt);

  auto arr = read_pair(parse(R"(["y",3,"n"])"));
  ASSERT_TRUE(arr) << arr.error();
  EXPECT_EQ(arr->count, 3u);
  EXPECT_EQ(arr->note, "n");
  EXPECT_EQ(read_pair(parse(R"(["y"])"))->count, 7u);

  const struct {
    std::string_view json, error;
  } kErrors[] = {
      {R"({"count":1})", "missing field `name`"},
      {"[]", "invalid length 0, expected struct Pair with 3 elements"},
      {R"(["y",1,null,4])", "invalid length 4, expected fewer elements in array"},
      {"5", "invalid type: integer `5`, expected struct Pair"},
      {R"({"name":"x","count":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"name":1,"count":-1})", "invalid value: integer `-1`, expected u32"}, // key order
  };
  for (const auto &c : kErrors) {
    auto r = read_pair(parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error(), c.error) << c.json;
  }
}

TEST(JsonCommandArgs, WrapsEveryFailureWithKeyAndCommand) {
  const Value args = parse(R"({"text":"hi","count":1.5,"maybe":null})");
  CommandArgs a("do_thing", args);
  EXPECT_EQ(*a.get("text", read_string), "hi");
  EXPECT_EQ(a.get("count", read_u32).error(),
            "invalid args `count` for command `do_thing`: invalid type: floating point `1.5`, "
            "expected u32");
  EXPECT_EQ(a.get("missing", read_string).error(),
            "invalid args `missing` for command `do_thing`: command do_thing missing required "
            "key missing");
  EXPECT_EQ(*a.get_optional("maybe", read_string), std::nullopt);
  EXPECT_EQ(*a.get_optional("absent", read_string), std::nullopt);
  EXPECT_FALSE(a.get_optional("text", read_u64).has_value());

  const Value not_object = parse("[1]");
  EXPECT_EQ(CommandArgs("c", not_object).get("k", read_string).error(),
            "invalid args `k` for command `c`: command c missing required key k");
}

TEST(JsonMessages, UnknownVariantListsNames) {
  const std::string_view one[] = {"a"};
  const std::string_view two[] = {"a", "b"};
  EXPECT_EQ(unknown_variant("x", two), "unknown variant `x`, expected one of `a`, `b`");
  EXPECT_EQ(unknown_variant("x", one), "unknown variant `x`, expected `a`");
  EXPECT_EQ(unknown_variant("x", {}), "unknown variant `x`, there are no variants");
}

} // namespace
} // namespace tovk::json
