#include "update/canonical_json.h"

#include <gtest/gtest.h>

namespace tessary::update {
namespace {

std::string canonical_of(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  std::string out = "prefix:";
  if (parsed.ok()) write_canonical_json(out, *parsed);
  return out.substr(7);
}

TEST(CanonicalJson, WritesTheCanonicalText) {
  struct Case {
    const char* input;
    const char* canonical;
  };
  const Case cases[] = {
      {R"( { "b" : 1 , "a" : [ true , false , null ] } )", R"({"a":[true,false,null],"b":1})"},
      // Keys by bytes: upper case before lower case, a prefix first, UTF-8
      // bytes above ASCII.
      {"{\"\xC3\xA9\":1,\"z\":2,\"ab\":3,\"a\":4,\"Z\":5}",
       "{\"Z\":5,\"a\":4,\"ab\":3,\"z\":2,\"\xC3\xA9\":1}"},
      {R"({"b":{"d":1,"c":2},"a":[{"y":1,"x":2}]})", R"({"a":[{"x":2,"y":1}],"b":{"c":2,"d":1}})"},
      // Minimal escapes; "/", U+007F and non-ASCII as themselves.
      {R"("\/ \u00e9 \u007f \u0022 \u005c")", "\"/ \xC3\xA9 \x7F \\\" \\\\\""},
      {R"("\u0008\u0009\u000a\u000c\u000d\u0000\u001F\u000b")", R"("\b\t\n\f\r\u0000\u001f\u000b")"},
      // Integers in plain decimal; anything held as a float keeps its
      // floating-point form and so never matches an integer text.
      {"[0,-1,18446744073709551615,-9223372036854775808]",
       "[0,-1,18446744073709551615,-9223372036854775808]"},
      {"[1e2,1.0,-0]", "[100.0,1.0,-0.0]"},
      {"{}", "{}"},
      {"[]", "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(canonical_of(c.input), c.canonical) << c.input;
}

TEST(CanonicalJson, RepeatedKeyIsWrittenOnce) {
  EXPECT_EQ(canonical_of(R"({"a":1,"a":1})"), R"({"a":1})");
}

}  // namespace
}  // namespace tessary::update
