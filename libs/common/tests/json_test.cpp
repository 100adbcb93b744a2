/*
 * Exercises the JSON reader and writer: parse errors with their line and column, the nesting
 * limit, number kinds, string escapes, refusal of repeated keys, compact writing with sorted keys
 * and shortest doubles, type-mismatch descriptions, and wiping of text. Most checks go through
 * parse_error_of, which folds success and failure into one string so a single table can hold both.
 * Parser is used directly where a test needs a mode parse does not take, such as
 * RepeatedKeys::Refused or Utf8::Checked, or needs to read values one after another.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/json_parser.h"
#include "common/text.h"

namespace tessary::json {
namespace {

// A success is rendered with to_string behind "ok: ", so it can never be mistaken for an error
// message.
std::string parse_error_of(std::string_view text) {
  auto r = parse(text);
  return r.ok() ? "ok: " + to_string(*r) : r.error().to_string();
}

struct ErrorCase {
  std::string input;
  std::string expected;
};

class JsonReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(JsonReaderErrors, ReportsDescriptionAndPosition) {
  EXPECT_EQ(parse_error_of(GetParam().input), GetParam().expected) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonReaderErrors,
    ::testing::Values(
        ErrorCase{"", "EOF while parsing a value at line 1 column 0"},
        ErrorCase{"   ", "EOF while parsing a value at line 1 column 3"},
        ErrorCase{"[1,2", "EOF while parsing a list at line 1 column 4"},
        ErrorCase{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        ErrorCase{"\"abc", "EOF while parsing a string at line 1 column 4"},
        ErrorCase{"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        ErrorCase{"x", "expected value at line 1 column 1"},
        ErrorCase{"\xC2\xA0{}", "expected value at line 1 column 1"},
        ErrorCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        ErrorCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        ErrorCase{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        ErrorCase{"nul", "EOF while parsing a value at line 1 column 3"},
        ErrorCase{"trux", "expected ident at line 1 column 4"},
        ErrorCase{"{1:2}", "key must be a string at line 1 column 2"},
        ErrorCase{"\"\\q\"", "invalid escape at line 1 column 3"},
        ErrorCase{"\"\\u12G4\"", "invalid escape at line 1 column 6"},
        ErrorCase{"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        ErrorCase{"01", "invalid number at line 1 column 2"},
        ErrorCase{"-x", "invalid number at line 1 column 2"},
        ErrorCase{"1.", "EOF while parsing a value at line 1 column 2"},
        ErrorCase{"1.x", "invalid number at line 1 column 3"},
        ErrorCase{"1e", "EOF while parsing a value at line 1 column 2"},
        ErrorCase{"1e+x", "invalid number at line 1 column 4"},
        ErrorCase{"1e400", "number out of range at line 1 column 5"},
        ErrorCase{"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        ErrorCase{"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
        ErrorCase{"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
        ErrorCase{"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        ErrorCase{"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        ErrorCase{std::string("\"a\0b\"", 5), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        ErrorCase{"[1,]", "trailing comma at line 1 column 4"},
        ErrorCase{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        ErrorCase{"{} x", "trailing characters at line 1 column 4"},
        ErrorCase{"{}\xC2\xA0", "trailing characters at line 1 column 3"},
        ErrorCase{"[\n  1,\n  x]", "expected value at line 3 column 3"},
        ErrorCase{"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
        // Faults past the first blocks of bytes a string is scanned in.
        ErrorCase{"\"abcdefghijklmnopqrstuvwx\ty\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 26"},
        ErrorCase{"\"abcdefghijklmnopqrstuvwxyz\xFF\"", "invalid unicode code point at line 1 column 29"},
        ErrorCase{"\"abcdefghijklmnopqrstuvwxyz\\q\"", "invalid escape at line 1 column 29"},
        ErrorCase{"\"abcdefghijklmnopqrstuvwxyz\xFF\\n\"", "invalid unicode code point at line 1 column 28"},
        ErrorCase{"\"abcdefghijklmnopqrstuvwxyz", "EOF while parsing a string at line 1 column 27"}));

// 127 nested lists parse, but the 128th opening bracket fails at its own column. A megabyte of
// brackets fails at that same column, 128.
TEST(JsonReader, NestingBudget) {
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(ok).ok());
  std::string deep = std::string(128, '[') + std::string(128, ']');
  EXPECT_EQ(parse_error_of(deep), "recursion limit exceeded at line 1 column 128");
  std::string huge(1 << 20, '[');
  EXPECT_EQ(parse_error_of(huge), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonReader, NumbersKeepTheirKind) {
  // Integers keep an exact kind while they fit. 0 is UInt, the u64 maximum stays exact, and
  // INT64_MIN reads as i64. One past either end, and -0, become Float. Exponents that underflow
  // give a signed zero, while 1 followed by 5000 zeros is out of range. A 5000-digit fraction is
  // simply rounded.
  auto v = parse("[0,-0,18446744073709551615,18446744073709551616,-9223372036854775808,"
                 "-9223372036854775809,1.5,2e3,-1e-400,1e-400]");
  ASSERT_TRUE(v.ok());
  const Array& a = *v->if_array();
  EXPECT_EQ(a[0].kind(), Kind::UInt);
  EXPECT_EQ(a[1].kind(), Kind::Float);
  EXPECT_EQ(*a[2].as_u64(), 18446744073709551615ull);
  EXPECT_EQ(a[3].kind(), Kind::Float);
  EXPECT_EQ(*a[4].as_i64(), INT64_MIN);
  EXPECT_EQ(a[5].kind(), Kind::Float);
  // The writer keeps the kinds apart: a Float always carries a point or an exponent, as in 2000.0
  // and -0.0.
  EXPECT_EQ(to_string(*v), "[0,-0.0,18446744073709551615,1.8446744073709552e19,"
                           "-9223372036854775808,-9.223372036854776e18,1.5,2000.0,-0.0,0.0]");
  std::string thousands = "1" + std::string(5000, '0');
  EXPECT_EQ(parse_error_of(thousands), "number out of range at line 1 column 5001");
  EXPECT_EQ(parse_error_of("0." + std::string(5000, '1')), "ok: 0.1111111111111111");
}

TEST(JsonReader, StringsAndRepeatedKeys) {
  // Both "k" members are kept in order: count sees two and find returns the later one. The writer
  // still prints a single k, holding 2.
  auto v = parse(R"({"k":"a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00","k":2,"z":null})");
  ASSERT_TRUE(v.ok());
  const Object& o = *v->if_object();
  EXPECT_EQ(o.size(), 3u);
  EXPECT_EQ(o.count("k"), 2u);
  EXPECT_EQ(*o.find("k")->as_u64(), 2u);
  // The first k's escapes decode to raw bytes, é to two bytes and the surrogate pair to one
  // four-byte character.
  EXPECT_EQ(*o.members()[0].second.if_string(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(to_string(*v), R"({"k":2,"z":null})");
}

// Parameters refuse a key given twice in any of their objects, at the
// repeated key; a few keys are compared directly and many through a set, so
// repeats are looked for on both sides of that switch.
TEST(JsonReader, RefusedRepeatedKeys) {
  // keys(0, 2) gives "k0":1,"k1":1, with a trailing comma, so each row adds a final member after
  // it.
  auto keys = [](int from, int to) {
    std::string out;
    for (int i = from; i < to; ++i) out += "\"k" + std::to_string(i) + "\":1,";
    return out;
  };
  // Reads one value while refusing repeats, then requires the end of input. Results use the same
  // format as parse_error_of, so accepted rows can take their expected string from parse.
  auto refused = [](std::string_view text) {
    Parser p(text);
    auto v = p.parse_value(RepeatedKeys::Refused);
    if (!v.ok()) return v.error().to_string();
    auto end = p.expect_end();
    return end.ok() ? "ok: " + to_string(*v) : end.error().to_string();
  };
  // A repeat is reported at the closing quote of the key that repeats.
  auto at_last_key = [](const std::string& text) { return std::to_string(text.rfind("\":") + 1); };
  struct Row {
    std::string text;
    std::optional<std::string> key;  // the key reported; none when the text is read
  } rows[] = {
      {R"({"a":1,"a":2})", "a"},
      {R"({"a":1,"\u0061":2})", "a"},
      {R"([{"a":1},{"b":{"c":[1],"c":1}}])", "c"},
      {R"({"https://u:S3#CRET@h":1,"https://u:S3#CRET@h":1})", "https://h"},
      {R"({"ab":1,"a ":1,"":1,"":2})", ""},  // the same length and first byte, then the empty key
      {"{" + keys(0, 15) + R"("k0":1})", "k0"},  // the last key compared directly
      {"{" + keys(0, 16) + R"("k0":1})", "k0"},  // the first key looked up in the set
      {"{" + keys(0, 16) + R"("k15":1})", "k15"},
      {"{" + keys(0, 40) + R"("k3":1})", "k3"},
      {"{" + keys(0, 40) + R"("k39":1})", "k39"},
      {"{" + keys(0, 40) + R"("k40":1,"k40":1})", "k40"},
      // Keys of different objects, or differing in any byte, are not repeats.
      {R"({"a":{"a":1},"b":{"a":1},"c":[{"a":1},{"a":1}]})", std::nullopt},
      {R"({"a":1,"A":1,"ab":1,"a ":1,"":1})", std::nullopt},
      {"{" + keys(0, 40) + R"("k":1})", std::nullopt},
      {"[{" + keys(0, 40) + R"("x":1},{)" + keys(0, 40) + R"("x":1}])", std::nullopt},
  };
  // For accepted rows the expected string is what plain parse writes, so refusing mode must not
  // change the value it reads.
  for (const Row& r : rows) {
    const std::string expected = !r.key ? "ok: " + to_string(*parse(r.text))
                                        : "duplicate field `" + *r.key + "` at line 1 column " + at_last_key(r.text);
    EXPECT_EQ(refused(r.text), expected) << r.text;
  }
  // Everywhere else every member is kept, also after a value read refusing.
  Parser p(R"({"a":1} {"a":1,"a":2})");
  ASSERT_TRUE(p.parse_value(RepeatedKeys::Refused).ok());
  auto kept = p.parse_value();
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept->if_object()->count("a"), 2u);
}

// Strings are scanned several bytes at a time: a byte that needs an escape
// must be found wherever it stands in a block, and bytes next to the special
// ones (the space, DEL, bytes of multi-byte characters) must be left alone.
TEST(JsonStrings, EverySpecialByteAtEveryPlace) {
  auto escaped = [](std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\x1F': out += "\\u001f"; break;
        case '\0': out += "\\u0000"; break;
        default: out += c;
      }
    }
    return out + "\"";
  };
  // The 10-byte filler holds a space, DEL and a two-byte character. Sizes up to 40 with every
  // position put each special byte at many offsets within and across scanning blocks.
  const std::string filler = std::string(" \x7F\xC3\xA9 az~!\x7F", 10);
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char special : {'"', '\\', '\n', '\x1F', '\0'}) {
        std::string text;
        while (text.size() < size) text += filler;
        text.resize(size);
        // Cutting the filler can leave the first half of the two-byte character at the end;
        // writing x over the last byte keeps the text valid.
        if (!is_valid_utf8(text)) text.back() = 'x';  // a character cut in two
        text[at] = special;
        // Putting the special byte over either half of the two-byte character breaks it, so such
        // positions are skipped.
        if (!is_valid_utf8(text)) continue;
        const std::string written = to_string(Value(text));
        ASSERT_EQ(written, escaped(text)) << size << " " << at;
        for (Utf8 utf8 : {Utf8::Unchecked, Utf8::Checked}) {
          Parser p(written, utf8);
          auto read = p.parse_value();
          ASSERT_TRUE(read.ok()) << written;
          ASSERT_EQ(*read->if_string(), text) << size << " " << at;
        }
      }
    }
  }
}

TEST(JsonWriter, CompactFormSortsKeysAndEscapes) {
  Object inner;
  inner.set("b", 1);
  inner.set("a", Array{true, false, nullptr, -5});
  Object o;
  o.set("z", std::string("q\"\\\x01\x1f\x7f/\xC3\xA9\b\t\n\f\r"));
  o.set("\xC3\xA9", 1.0);
  o.set("A", Value(std::move(inner)));
  o.set("m", 0.1);
  EXPECT_EQ(to_string(Value(o)),
            "{\"A\":{\"a\":[true,false,null,-5],\"b\":1},\"m\":0.1,"
            "\"z\":\"q\\\"\\\\\\u0001\\u001f\x7f/\xC3\xA9\\b\\t\\n\\f\\r\",\"\xC3\xA9\":1.0}");
  // KeyOrder::AsStored keeps insertion order, so "z" comes first.
  EXPECT_EQ(to_string(Value(o), KeyOrder::AsStored).substr(0, 6), "{\"z\":\"");
  // Non-finite doubles are written as null.
  EXPECT_EQ(to_string(Value(std::numeric_limits<double>::infinity())), "null");
}

// Writes the shortest digits that read back to the same double. 1e15 stays plain while 1e16 and
// 1e20 use an exponent; 0.0001 and 0.000015 stay plain while 1e-7 uses one.
TEST(JsonWriter, DoublesShortestForm) {
  struct Row {
    double d;
    const char* text;
  } rows[] = {{1.0, "1.0"}, {-2.5, "-2.5"}, {1e20, "1e20"}, {1e16, "1e16"}, {1e15, "1000000000000000.0"},
              {123456.789, "123456.789"}, {1e-7, "1e-7"}, {0.0001, "0.0001"}, {1.5e-5, "0.000015"},
              {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e308"}};
  for (const auto& r : rows) EXPECT_EQ(to_string(Value(r.d)), r.text) << r.text;
}

TEST(JsonParser, InvalidTypeDescriptions) {
  struct Row {
    std::string input;
    std::string expected;
  } rows[] = {
      {"5", "invalid type: integer `5`, expected a string at line 1 column 1"},
      {"-7", "invalid type: integer `-7`, expected a string at line 1 column 2"},
      {"1.5e3", "invalid type: floating point `1500.0`, expected a string at line 1 column 5"},
      {"-0", "invalid type: floating point `-0.0`, expected a string at line 1 column 2"},
      {"true", "invalid type: boolean `true`, expected a string at line 1 column 4"},
      {"null", "invalid type: null, expected a string at line 1 column 4"},
      {"[1]", "invalid type: sequence, expected a string at line 1 column 0"},
      {"{}", "invalid type: map, expected a string at line 1 column 0"},
      {R"("a\"b\u0001\t")", R"(invalid type: string "a\"b\u{1}\t", expected a string at line 1 column 14)"},
      {"nulx", "expected ident at line 1 column 4"},
      {"?", "expected value at line 1 column 1"},
  };
  for (const auto& r : rows) {
    Parser p(r.input);
    p.skip_whitespace();
    EXPECT_EQ(p.invalid_type("a string").to_string(), r.expected) << r.input;
  }
}

}  // namespace
}  // namespace tessary::json

namespace tessary::json {
namespace {

// After wipe no key or string holds any byte but NUL, including those nested inside arrays and
// objects.
TEST(JsonValue, WipeZeroesEveryText) {
  auto v = parse(R"({"passphrase":"correct horse battery staple","nested":[{"k":"short"}]})");
  ASSERT_TRUE(v.ok());
  v->wipe();
  const Object& o = *v->if_object();
  for (const auto& [key, value] : o) EXPECT_EQ(key.find_first_not_of('\0'), std::string::npos);
  EXPECT_EQ(o.members()[0].second.if_string()->find_first_not_of('\0'), std::string::npos);
  const Value& inner = (*o.members()[1].second.if_array())[0];
  EXPECT_EQ(inner.if_object()->members()[0].second.if_string()->find_first_not_of('\0'),
            std::string::npos);
}

}  // namespace
}  // namespace tessary::json
